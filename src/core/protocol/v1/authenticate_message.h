#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The six-digit connect password the user typed. The frame is secret.
class AuthenticateMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 240;
    // Constant bytes around the password, sent exactly as the DSP expects them.
    static constexpr std::uint8_t kLeadByte = 1;
    static constexpr std::uint8_t kTrailByte = 1;
    static constexpr std::size_t kPaddingSize = 3;

    explicit AuthenticateMessage(int password) : Message(kCode, 9), _password(password) {}

    Bytes payload() const override;
    bool secret() const override { return true; }

private:
    int _password; // 0..999999
};

} // namespace korvell
