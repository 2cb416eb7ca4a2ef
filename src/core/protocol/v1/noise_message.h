#pragma once

#include "core/protocol/v1/message.h"
#include "core/store/limits.h"
#include "core/store/noise_model.h"

#include <array>

namespace korvell {

// The three noise gates: the flags byte, then threshold and time of each gate.
class NoiseMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 14;

    using Gates = std::array<NoiseModel, kNoiseCount>;

    const Gates gates;

    explicit NoiseMessage(const Gates& gates) : Message(kCode, 7), gates(gates) {}

    Bytes payload() const override;
};

} // namespace korvell
