#pragma once

#include "core/protocol/message/message.h"

namespace korvell {

// Front/rear frequency mixing: on (0/1), front, rear.
class FrequencyMixMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 242;

    FrequencyMixMessage() : Message(kCode, 3) {}

    Bytes payload() const override;
};

} // namespace korvell
