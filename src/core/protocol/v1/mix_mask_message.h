#pragma once

#include "core/protocol/v1/message.h"
#include "core/store/limits.h"

#include <array>

namespace korvell {

// The source assigned to each of the six mixing slots, 255 for a free slot.
class MixMaskMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 248;

    using Sources = std::array<int, kMixSlotCount>;

    const Sources sources;

    explicit MixMaskMessage(const Sources& sources) : Message(kCode, 6), sources(sources) {}

    Bytes payload() const override;
};

} // namespace korvell
