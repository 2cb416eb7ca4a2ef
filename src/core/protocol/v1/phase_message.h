/*
 * Defines the command for one output's phase, handing the base code, channel and one-byte width to
 * ChannelValueMessage.
 */
#pragma once

#include "core/protocol/v1/channel_value_message.h"

namespace korvell {

// An output's phase, 1 = inverted.
class PhaseMessage : public ChannelValueMessage {
public:
    static constexpr std::uint8_t kCodeBase = 48;

    PhaseMessage(int channel, int phase) : ChannelValueMessage(kCodeBase, channel, 1, phase) {}
};

} // namespace korvell
