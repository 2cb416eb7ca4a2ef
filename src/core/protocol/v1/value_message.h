#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// A command whose payload is one value, read from the store (or constant) when
// the frame is built, sent big-endian in a fixed number of bytes.
class ValueMessage : public Message {
public:
    Bytes payload() const override;

protected:
    ValueMessage(std::uint8_t code, std::size_t width) : Message(code, width) {}
    virtual int value() const = 0;
    // Whether value() travels in two's complement; out-of-range values saturate either way.
    virtual bool isSigned() const { return false; }
};

} // namespace korvell
