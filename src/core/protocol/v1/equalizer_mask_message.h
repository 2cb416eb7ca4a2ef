#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The DSP's band mask of one output. The host compares it with the valid flags of
// the working set and answers with an AckMessage (differs()): 1 when they differ, 0 when not.
class EqualizerMaskMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 249;
    static constexpr std::size_t kPayloadLength = 6;
    static constexpr std::size_t kChannelOffset = 0;
    static constexpr std::size_t kMaskOffset = 1; // five bytes, as the host's band mask

    struct BandMaskReport {
        int output = 0; // 0..15
        std::uint64_t mask = 0;
    };

    explicit EqualizerMaskMessage(Bytes frame) : Message(kCode, kPayloadLength, std::move(frame)) {}

    // None (logged) when a field is missing or the output does not exist.
    std::optional<BandMaskReport> decode() const;
    void deliver(ReportSink& sink) const override;

    // The answer's result: 1 when the bands' valid flags differ from the reported mask.
    static int differs(std::uint64_t deviceMask, std::uint64_t hostMask);
    std::string_view name() const override { return "EqualizerMaskMessage"; }
};

} // namespace korvell
