#pragma once

#include "core/protocol/v1/band_message.h"

namespace korvell {

// A band's gain, 0.01 dB, 16-bit.
class GainMessage : public BandMessage {
public:
    static constexpr std::uint8_t kCode = 224;

    GainMessage(int channel, int band, int gain) : BandMessage(kCode, channel, band, gain, 2, true) {}
};

} // namespace korvell
