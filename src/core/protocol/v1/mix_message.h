#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// One route cell: an input's percentage on one output with the input's phase.
// Mixing slots (kind 3) are addressed as digital inputs 2..7.
class MixMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 13;
    static constexpr int kMixKind = 3;
    static constexpr int kDigitKind = 2;
    // Mixing slots follow the two digital inputs.
    static constexpr int kMixSlotOffset = 2;

    const int kind; // 0 high-level, 1 low-level, 2 digital, 3 mixing slot
    const int inputIndex;
    const int outputIndex;
    const int percent; // the input's share of the output, 0..100
    const int phase;   // the input's phase, 1 = inverted

    MixMessage(int kind, int inputIndex, int outputIndex, int percent, int phase)
        : Message(kCode, 4), kind(kind), inputIndex(inputIndex), outputIndex(outputIndex), percent(percent),
          phase(phase)
    {
    }

    Bytes payload() const override;
};

} // namespace korvell
