#pragma once

#include "core/protocol/v1/channel_equalizer_message.h"

namespace korvell {

// The centre frequencies (Hz, 16-bit) of all bands of an output.
class EqualizerFrequencyMessage : public ChannelEqualizerMessage {
public:
    static constexpr std::uint8_t kCodeBase = 128;

    EqualizerFrequencyMessage(int channel, const ChannelBands& bands)
        : ChannelEqualizerMessage(kCodeBase, channel, bands, &EqualizerModel::frequency, 2, false)
    {
    }
};

} // namespace korvell
