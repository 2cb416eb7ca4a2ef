#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Changes the DSP's six-digit connect password. The frame is secret.
class PasswordMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 241;

    // password 0..999999
    explicit PasswordMessage(int password) : ValueMessage(kCode, 4, password) {}

    bool secret() const override { return true; }
};

} // namespace korvell
