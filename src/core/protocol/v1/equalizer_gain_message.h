#pragma once

#include "core/protocol/v1/channel_equalizer_message.h"

namespace korvell {

// The gains (0.01 dB, 16-bit) of all bands of an output.
class EqualizerGainMessage : public ChannelEqualizerMessage {
public:
    static constexpr std::uint8_t kCodeBase = 64;

    EqualizerGainMessage(int channel, const ChannelBands& bands)
        : ChannelEqualizerMessage(kCodeBase, channel, bands, &EqualizerModel::gain, 2, true)
    {
    }
};

} // namespace korvell
