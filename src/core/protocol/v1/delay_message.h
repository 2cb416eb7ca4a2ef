#pragma once

#include "core/protocol/v1/channel_value_message.h"

namespace korvell {

// An output's delay in units of 0.02 ms, 16-bit.
class DelayMessage : public ChannelValueMessage {
public:
    static constexpr std::uint8_t kCodeBase = 32;

    DelayMessage(int channel, int delay) : ChannelValueMessage(kCodeBase, channel, 2, delay) {}
};

} // namespace korvell
