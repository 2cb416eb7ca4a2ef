#pragma once

#include "core/protocol/v1/message.h"

#include <string>
#include <vector>

namespace korvell {

// The names of the three reserve buttons, 20-byte UTF-8 fields; an empty name
// means that the button does not exist.
class ReserveButtonsMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 254;
    static constexpr std::size_t kPayloadLength = 60;
    static constexpr std::size_t kNameSize = 20;

    struct Names {
        // The names read, button 1 first, up to the first fault.
        std::vector<std::string> names;
        // Why the reading stopped before the third name.
        std::optional<std::string> error;
    };

    explicit ReserveButtonsMessage(Bytes frame) : Message(kCode, kPayloadLength, std::move(frame)) {}

    Names decode() const;
    void deliver(ReportSink& sink) const override;
    std::string_view name() const override { return "ReserveButtonsMessage"; }
};

} // namespace korvell
