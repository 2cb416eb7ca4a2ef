#pragma once

#include "core/protocol/v1/band_message.h"

namespace korvell {

// A band's Q x 10, one byte.
class QValueMessage : public BandMessage {
public:
    static constexpr std::uint8_t kCode = 225;

    QValueMessage(int channel, int band, int qValue) : BandMessage(kCode, channel, band, qValue, 1, false) {}
};

} // namespace korvell
