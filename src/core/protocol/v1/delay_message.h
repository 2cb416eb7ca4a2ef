#pragma once

#include "core/protocol/v1/channel_value_message.h"

namespace korvell {

// An output's delay in units of 0.02 ms, 16-bit.
class DelayMessage : public ChannelValueMessage {
public:
    static constexpr std::uint8_t kCodeBase = 32;

    explicit DelayMessage(int channel) : ChannelValueMessage(kCodeBase, channel, 2) {}

protected:
    int value() const override;
};

} // namespace korvell
