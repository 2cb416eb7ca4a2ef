#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The names of the three reserve buttons, 20-byte UTF-8 fields; an empty name
// means that the button does not exist.
class ReserveButtonsMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 254;
    static constexpr std::size_t kPayloadLength = 60;
    static constexpr std::size_t kNameSize = 20;

    explicit ReserveButtonsMessage(Bytes frame) : Message(kCode, kPayloadLength, std::move(frame)) {}

    void receive() override;
    std::string_view name() const override { return "ReserveButtonsMessage"; }
};

} // namespace korvell
