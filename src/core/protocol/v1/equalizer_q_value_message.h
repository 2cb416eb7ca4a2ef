#pragma once

#include "core/protocol/v1/channel_equalizer_message.h"

namespace korvell {

// The Q values (Q x 10, one byte) of all bands of an output.
class EqualizerQValueMessage : public ChannelEqualizerMessage {
public:
    static constexpr std::uint8_t kCodeBase = 112;

    EqualizerQValueMessage(int channel, const ChannelBands& bands)
        : ChannelEqualizerMessage(kCodeBase, channel, bands, &EqualizerModel::qValue, 1, false)
    {
    }
};

} // namespace korvell
