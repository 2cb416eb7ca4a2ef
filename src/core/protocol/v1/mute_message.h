#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// Mutes or unmutes an output: channel, then its mute state (1 = muted).
class MuteMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 3;

    const int channel;
    const int muted;

    MuteMessage(int channel, int muted) : Message(kCode, 2), channel(channel), muted(muted) {}

    Bytes payload() const override
    {
        return {static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(muted)};
    }
};

} // namespace korvell
