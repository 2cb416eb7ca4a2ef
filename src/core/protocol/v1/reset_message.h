#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Restores the DSP's factory configuration.
class ResetMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 15;

    ResetMessage() : ValueMessage(kCode, 1, 0) {}
};

} // namespace korvell
