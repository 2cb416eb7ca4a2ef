#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Sends the selected input source.
class SourceMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 5;

    SourceMessage() : ValueMessage(kCode, 1) {}

protected:
    int value() const override;
};

} // namespace korvell
