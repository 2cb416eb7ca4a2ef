#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The DSP's band mask of one output. The host compares it with the valid flags of
// the working set and answers with an AckMessage: 1 when they differ, 0 when not.
class EqualizerMaskMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 249;
    static constexpr std::size_t kPayloadLength = 6;
    static constexpr std::size_t kChannelOffset = 0;
    static constexpr std::size_t kMaskOffset = 1; // five bytes, as the host's band mask

    explicit EqualizerMaskMessage(Bytes frame) : Message(kCode, kPayloadLength, std::move(frame)) {}

    void receive() override;
    std::string_view name() const override { return "EqualizerMaskMessage"; }
};

} // namespace korvell
