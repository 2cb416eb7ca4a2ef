#pragma once

#include "core/protocol/v2/message_v2.h"

namespace korvell {

// The DSP's acknowledgement of one import slice: the first payload byte (the code, 1).
class AckMessageV2 : public MessageV2 {
public:
    static constexpr std::uint8_t kCode = 1;
    // The DSP acknowledges with the code and a few bytes at most; a longer
    // header is a false match in stray bytes.
    static constexpr std::size_t kLongestBody = 32;

    struct Acknowledgement {
        int first = kCode;
    };

    explicit AckMessageV2(Bytes frame) : MessageV2(kCode, std::move(frame)) {}

    Acknowledgement decode() const;
    void deliver(ReportSink& sink) const override;
    std::string_view name() const override { return "AckMessageV2"; }
};

} // namespace korvell
