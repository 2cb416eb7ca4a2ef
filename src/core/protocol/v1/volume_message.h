#pragma once

#include "core/protocol/v1/channel_value_message.h"

namespace korvell {

// An output's volume in 0.25 dB steps (the stored 0.01 dB truncated toward zero), a signed byte.
class VolumeMessage : public ChannelValueMessage {
public:
    static constexpr std::uint8_t kCodeBase = 16;
    static constexpr int kCentibelsPerStep = 25;

    // volume in 0.01 dB, as stored.
    VolumeMessage(int channel, int volume)
        : ChannelValueMessage(kCodeBase, channel, 1, volume / kCentibelsPerStep, true)
    {
    }
};

} // namespace korvell
