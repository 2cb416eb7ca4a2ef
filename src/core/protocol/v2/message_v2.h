#pragma once

#include "core/protocol/v1/message.h"

namespace korvell {

// The base of the large transfers. Version-2 frame: start byte 0xFA, body length
// B (16-bit), checksum of those three bytes, B - 1 payload bytes whose first is
// the version-2 code, checksum of the payload. The frame is B + 4 bytes long.
class MessageV2 : public Message {
public:
    static constexpr std::uint8_t kStart = 0xFA;
    static constexpr std::size_t kBodyLengthOffset = 1;
    static constexpr std::size_t kHeaderChecksumOffset = 3;
    static constexpr std::size_t kHeaderLength = 4;
    static constexpr std::size_t kCodeOffset = 4; // the payload starts with the code
    static constexpr std::size_t kPayloadOffset = 4;
    // The code byte and the payload checksum.
    static constexpr std::size_t kMinBodyLength = 2;
    static constexpr std::size_t kMaxBodyLength = 0xFFFF;

    std::size_t bodyLength() const;
    std::size_t length() const override { return bodyLength() + kHeaderLength; }
    std::size_t payloadLength() const override;
    Bytes payload() const override;
    Bytes build() const override;

    // A version-2 frame (first byte 0xFA) at the front of the receive buffer.
    static Parsed parseFrom(ByteView bytes, ReportSink& sink);
    // LoadMessage for code 0, AckMessageV2 for code 1, otherwise null.
    static std::unique_ptr<Message> from(ByteView frame);
    static std::size_t parseBodyLength(ByteView bytes);
    static std::uint8_t parseCode(ByteView bytes);
    // While a download frame arrives, reports to sink how much of it the buffer holds.
    static void reportDownloadProgress(ByteView bytes, ReportSink& sink);

protected:
    explicit MessageV2(std::uint8_t code) : Message(code, 0) {}
    MessageV2(std::uint8_t code, Bytes frame) : Message(code, 0, std::move(frame)) {}
};

} // namespace korvell
