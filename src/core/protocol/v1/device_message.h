#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The DSP's identity: protocol version, model and firmware. Accepts the
// connection ("kite-topic-authenticate" 1).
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

    explicit DeviceMessage(Bytes frame) : Message(kCode, kPayloadLength, std::move(frame)) {}

    void receive() override;
    std::string_view name() const override { return "DeviceMessage"; }
};

} // namespace korvell
