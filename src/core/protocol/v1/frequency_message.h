#pragma once

#include "core/protocol/v1/band_message.h"

namespace korvell {

// A band's centre frequency in Hz, 16-bit.
class FrequencyMessage : public BandMessage {
public:
    static constexpr std::uint8_t kCode = 226;

    FrequencyMessage(int channel, int band, int frequency) : BandMessage(kCode, channel, band, frequency, 2, false) {}
};

} // namespace korvell
