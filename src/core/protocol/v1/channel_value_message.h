#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// A per-output command: the code is a base plus the output channel, the payload
// that channel's value.
class ChannelValueMessage : public ValueMessage {
public:
    const int channel; // output 0..15

protected:
    ChannelValueMessage(std::uint8_t codeBase, int channel, std::size_t width, int value, bool isSigned = false)
        : ValueMessage(static_cast<std::uint8_t>(codeBase + channel), width, value, isSigned), channel(channel)
    {
    }
};

} // namespace korvell
