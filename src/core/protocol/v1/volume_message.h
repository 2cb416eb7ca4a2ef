#pragma once

#include "core/protocol/v1/channel_value_message.h"

namespace korvell {

// An output's volume in 0.25 dB steps (the stored 0.01 dB truncated toward zero), a signed byte.
class VolumeMessage : public ChannelValueMessage {
public:
    static constexpr std::uint8_t kCodeBase = 16;

    explicit VolumeMessage(int channel) : ChannelValueMessage(kCodeBase, channel, 1) {}

protected:
    int value() const override;
    bool isSigned() const override { return true; }
};

} // namespace korvell
