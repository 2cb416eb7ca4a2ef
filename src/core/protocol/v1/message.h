#pragma once

#include "core/util/bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvell {

class ReportSink;

// The base of every protocol message. A host message holds the values it was made
// with and composes its payload from them; a received message keeps the frame it
// arrived in and hands what it reports, decoded, to a ReportSink.
//
// Version-1 frame: start byte (0xEE host, 0xEF device), code, payload length N,
// N payload bytes, checksum of the payload bytes only.
class Message {
public:
    using ByteView = std::span<const std::uint8_t>;

    static constexpr std::size_t minLength = 4;
    static constexpr std::uint8_t kHostStart = 0xEE;
    static constexpr std::uint8_t kDeviceStart = 0xEF;
    static constexpr std::size_t kStartOffset = 0;
    static constexpr std::size_t kCodeOffset = 1;
    static constexpr std::size_t kLengthOffset = 2;
    static constexpr std::size_t kPayloadOffset = 3;

    // What the receive buffer learns from the bytes at its front.
    struct Parsed {
        std::unique_ptr<Message> message; // a frame to deliver, or null
        // Bytes to take off the front: the delivered frame, or a frame (or stray
        // bytes) that is dropped. 0 with no message: the frame is incomplete.
        std::size_t consumed = 0;
    };

    virtual ~Message() = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    std::uint8_t code() const { return _code; }
    virtual std::size_t payloadLength() const { return _payloadLength; }
    // Host messages compose it from their values; received ones return the frame's payload.
    virtual Bytes payload() const;
    virtual std::size_t length() const { return payloadLength() + minLength; }
    virtual Bytes build() const;
    // The received frame, or a freshly built one.
    Bytes data() const;
    bool isReceived() const { return _data.has_value(); }
    // Decodes a received report and hands it to sink; reports without effect do nothing.
    virtual void deliver(ReportSink& sink) const;
    // The frame carries the connect password: it never reaches the console.
    virtual bool secret() const { return false; }
    virtual std::string_view name() const { return "Message"; }
    // For console lines: the class and, unless secret, the frame in hexadecimal.
    virtual std::string describe() const;

    static std::uint8_t checksum(ByteView bytes);
    // True for the two start bytes that the device sends (0xEF, 0xFA).
    static bool checkStart(ByteView bytes);
    // Looks at the bytes at the front of the receive buffer, by their start byte.
    // The download's progress and a damaged download go to sink as they are seen.
    static Parsed parseFrom(ByteView bytes, ReportSink& sink);
    // A version-1 frame (first byte 0xEF).
    static Parsed _parseFrom(ByteView bytes);
    // The device report that the code at offset 1 names, or null.
    static std::unique_ptr<Message> from(ByteView frame);
    static Bytes parsePayload(ByteView frame);

protected:
    Message(std::uint8_t code, std::size_t payloadLength) : _code(code), _payloadLength(payloadLength) {}
    Message(std::uint8_t code, std::size_t payloadLength, Bytes frame)
        : _code(code), _payloadLength(payloadLength), _data(std::move(frame))
    {
    }

    // The received frame; empty for a host message.
    ByteView frame() const { return _data ? ByteView(*_data) : ByteView(); }

private:
    std::uint8_t _code;
    std::size_t _payloadLength;
    std::optional<Bytes> _data;
};

} // namespace korvell
