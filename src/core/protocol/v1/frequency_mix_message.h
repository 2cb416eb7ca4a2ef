#pragma once

#include "core/protocol/v1/message.h"

#include <algorithm>
#include <array>

namespace korvell {

// Front/rear frequency mixing: on (0/1), front, rear.
class FrequencyMixMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 242;

    using Values = std::array<int, 3>;

    const Values values; // on, front, rear as stored

    explicit FrequencyMixMessage(const Values& values) : Message(kCode, 3), values(values) {}

    Bytes payload() const override;

    // One value's byte. "Not set" is stored as 255 (or -1, as a file reads it
    // back) and travels as 0xFF; other values saturate to -128 ... 255.
    static std::uint8_t wireByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, -128, 255)); }
};

} // namespace korvell
