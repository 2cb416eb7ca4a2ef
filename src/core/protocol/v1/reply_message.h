#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The DSP's answer to the greeting or to the password: its status byte, 0 (correct
// or none needed), 1 (needed) or 2 (wrong).
class ReplyMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 246;
    static constexpr std::size_t kPayloadLength = 3;
    static constexpr std::size_t kStatusOffset = 0;
    static constexpr int kStatusCorrect = 0;
    static constexpr int kStatusNeeded = 1;
    static constexpr int kStatusWrong = 2;

    struct Reply {
        int status = kStatusCorrect;
    };

    explicit ReplyMessage(Bytes frame) : Message(kCode, kPayloadLength, std::move(frame)) {}

    // None (logged) without a status byte.
    std::optional<Reply> decode() const;
    void deliver(ReportSink& sink) const override;
    std::string_view name() const override { return "ReplyMessage"; }
};

} // namespace korvell
