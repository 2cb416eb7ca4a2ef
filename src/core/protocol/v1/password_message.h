#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Changes the DSP's six-digit connect password. The frame is secret.
class PasswordMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 241;

    explicit PasswordMessage(int password) : ValueMessage(kCode, 4), _password(password) {}

    bool secret() const override { return true; }

protected:
    int value() const override { return _password; }

private:
    int _password; // 0..999999
};

} // namespace korvell
