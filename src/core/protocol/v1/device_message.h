#pragma once

#include "core/protocol/v1/message.h"

#include <string>

namespace korvell {

// The DSP's identity: protocol version, model and firmware. Its arrival accepts
// the connection.
class DeviceMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 9;
    static constexpr std::size_t kPayloadLength = 64;
    static constexpr std::size_t kProtocolVersionOffset = 0;
    static constexpr std::size_t kUnusedOffset = 1;
    static constexpr std::size_t kUnusedSize = 2;
    static constexpr std::size_t kModelOffset = 3;
    static constexpr std::size_t kModelSize = 10;
    static constexpr std::size_t kFirmwareOffset = 13;
    static constexpr std::size_t kFirmwareSize = 16;

    struct Identity {
        int protocolVersion = 0;
        std::string model;    // UTF-8, the NUL padding dropped
        std::string firmware; // UTF-8, exactly as sent, NULs included
    };

    explicit DeviceMessage(Bytes frame) : Message(kCode, kPayloadLength, std::move(frame)) {}

    // None (logged) when a field is missing.
    std::optional<Identity> decode() const;
    void deliver(ReportSink& sink) const override;
    std::string_view name() const override { return "DeviceMessage"; }
};

} // namespace korvell
