#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The source assigned to each of the six mixing slots, 255 for a free slot.
class MixMaskMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 248;

    MixMaskMessage() : Message(kCode, 6) {}

    Bytes payload() const override;
};

} // namespace korvell
