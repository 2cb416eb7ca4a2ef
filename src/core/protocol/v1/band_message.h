#pragma once

#include "core/protocol/v1/message.h"
#include "core/store/equalizer_model.h"

namespace korvell {

// One field of one EQ band: channel, band, then the value. Used with devices of
// protocol versions other than 1.
class BandMessage : public Message {
public:
    const int channel; // output 0..15
    const int band;    // 0..35

    Bytes payload() const override;

protected:
    using BandField = int EqualizerModel::*;

    BandMessage(std::uint8_t code, int channel, int band, BandField field, std::size_t width)
        : Message(code, 2 + width), channel(channel), band(band), _field(field), _width(width)
    {
    }

private:
    BandField _field;
    std::size_t _width;
};

} // namespace korvell
