#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// Mutes or unmutes an output: channel, then its mute state (1 = muted).
class MuteMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 3;

    const int channel;

    explicit MuteMessage(int channel) : Message(kCode, 2), channel(channel) {}

    Bytes payload() const override;
};

} // namespace korvell
