#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Sends the selected input source.
class SourceMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 5;

    explicit SourceMessage(int source) : ValueMessage(kCode, 1, source) {}
};

} // namespace korvell
