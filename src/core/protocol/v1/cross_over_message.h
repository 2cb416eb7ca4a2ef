#pragma once

#include "core/protocol/v1/message.h"
#include "core/store/cross_over_model.h"

namespace korvell {

// An output's crossover: channel, high-pass frequency (16-bit) and slope (signed
// byte), low-pass frequency and slope.
class CrossOverMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 81;

    const int channel;
    const CrossOverModel filters;

    CrossOverMessage(int channel, const CrossOverModel& filters) : Message(kCode, 7), channel(channel), filters(filters)
    {
    }

    Bytes payload() const override;
};

} // namespace korvell
