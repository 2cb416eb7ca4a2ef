#pragma once

#include "core/protocol/v1/message.h"
#include "core/store/mode_model.h"

namespace korvell {

// One field of all 36 bands of an output, band 0 first, then the output's band
// mask; the code is a base plus the channel. Used with devices of protocol
// version 1 and for the partner of a linked pair.
class ChannelEqualizerMessage : public Message {
public:
    const int channel; // output 0..15

    Bytes payload() const override;

protected:
    using BandField = int EqualizerModel::*;

    // bands: the output's bands as they are when the message is made.
    ChannelEqualizerMessage(std::uint8_t codeBase, int channel, const ChannelBands& bands, BandField field,
                            std::size_t width, bool logsMask);

private:
    ChannelBands _bands;
    BandField _field;
    std::size_t _width;
    bool _logsMask;
};

} // namespace korvell
