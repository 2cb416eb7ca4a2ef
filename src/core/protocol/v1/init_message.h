#pragma once

#include "core/protocol/v1/message.h"
#include "core/util/local_date_time.h"

namespace korvell {

// The host's greeting when the link is ready: its local date and time. The DSP
// sends a message of the same layout with code 0, which has no effect.
class InitMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 247;
    static constexpr std::uint8_t kDeviceCode = 0;
    static constexpr std::size_t kPayloadLength = 8;
    // Leads the date; sent as the DSP expects it.
    static constexpr std::uint8_t kLeadByte = 1;

    explicit InitMessage(const LocalDateTime& now) : Message(kCode, kPayloadLength), _now(now) {}
    explicit InitMessage(Bytes frame) : Message(kDeviceCode, kPayloadLength, std::move(frame)) {}

    Bytes payload() const override;
    std::string_view name() const override { return "InitMessage"; }

private:
    LocalDateTime _now{};
};

} // namespace korvell
