#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Makes the DSP store its current parameters in mode memory modeIndex + 1.
class SaveMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 243;

    const int modeIndex; // 0..5

    explicit SaveMessage(int modeIndex) : ValueMessage(kCode, 1, modeIndex), modeIndex(modeIndex) {}
};

} // namespace korvell
