#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// One field of one EQ band: channel, band, then the value. Used with devices of
// protocol versions other than 1.
class BandMessage : public Message {
public:
    const int channel; // output 0..15
    const int band;    // 0..35
    const int value;

    Bytes payload() const override;

protected:
    // Gains are signed; frequencies and Q are not.
    BandMessage(std::uint8_t code, int channel, int band, int value, std::size_t width, bool isSigned)
        : Message(code, 2 + width), channel(channel), band(band), value(value), _width(width), _signed(isSigned)
    {
    }

private:
    std::size_t _width;
    bool _signed;
};

} // namespace korvell
