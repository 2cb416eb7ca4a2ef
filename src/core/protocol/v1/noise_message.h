#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The three noise gates: the flags byte, then threshold and time of each gate.
class NoiseMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 14;

    NoiseMessage() : Message(kCode, 7) {}

    Bytes payload() const override;
};

} // namespace korvell
