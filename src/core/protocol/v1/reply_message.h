#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The DSP's answer to the greeting or to the password: publishes
// "kite-topic-authenticate" 1 (correct or none needed), 0 (needed) or -1 (wrong).
class ReplyMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 246;
    static constexpr std::size_t kPayloadLength = 3;
    static constexpr std::size_t kStatusOffset = 0;
    static constexpr int kStatusCorrect = 0;
    static constexpr int kStatusNeeded = 1;
    static constexpr int kStatusWrong = 2;

    explicit ReplyMessage(Bytes frame) : Message(kCode, kPayloadLength, std::move(frame)) {}

    void receive() override;
    std::string_view name() const override { return "ReplyMessage"; }
};

} // namespace korvell
