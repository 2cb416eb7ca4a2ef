#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// An output's crossover: channel, high-pass frequency (16-bit) and slope (signed
// byte), low-pass frequency and slope.
class CrossOverMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 81;

    const int channel;

    explicit CrossOverMessage(int channel) : Message(kCode, 7), channel(channel) {}

    Bytes payload() const override;
};

} // namespace korvell
