#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// A command whose payload is one value, given when the message is made, sent
// big-endian in a fixed number of bytes.
class ValueMessage : public Message {
public:
    Bytes payload() const override;

protected:
    // A signed value travels in two's complement; out-of-range values saturate either way.
    ValueMessage(std::uint8_t code, std::size_t width, int value, bool isSigned = false)
        : Message(code, width), _value(value), _signed(isSigned)
    {
    }

private:
    int _value;
    bool _signed;
};

} // namespace korvell
