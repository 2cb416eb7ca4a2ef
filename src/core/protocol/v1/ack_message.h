#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// Answers a device report: the report's code, then the result.
class AckMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 253;

    const int ackCode;
    const int result;

    AckMessage(int ackCode, int result) : Message(kCode, 2), ackCode(ackCode), result(result) {}

    Bytes payload() const override
    {
        return {static_cast<std::uint8_t>(ackCode), static_cast<std::uint8_t>(result)};
    }
};

} // namespace korvell
