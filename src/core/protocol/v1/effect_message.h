#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Sends the active mode 0..5.
class EffectMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 1;

    explicit EffectMessage(int modeIndex) : ValueMessage(kCode, 1, modeIndex) {}
};

} // namespace korvell
