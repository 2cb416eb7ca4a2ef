#pragma once

#include "core/protocol/v1/channel_value_message.h"

namespace korvell {

// An output's phase, 1 = inverted.
class PhaseMessage : public ChannelValueMessage {
public:
    static constexpr std::uint8_t kCodeBase = 48;

    explicit PhaseMessage(int channel) : ChannelValueMessage(kCodeBase, channel, 1) {}

protected:
    int value() const override;
};

} // namespace korvell
