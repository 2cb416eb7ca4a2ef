/*
 * Frames outgoing version-1 messages and recognises incoming ones. build() wraps whatever the
 * derived class's payload() returns. On the way in, parseFrom() chooses the protocol by start
 * byte, _parseFrom() checks size, checksum and length, and from() creates the class for the code.
 * The caller then removes the consumed bytes and may deliver the message.
 */
#include "core/protocol/v1/message.h"

#include "core/protocol/v1/device_message.h"
#include "core/protocol/v1/equalizer_mask_message.h"
#include "core/protocol/v1/init_message.h"
#include "core/protocol/v1/reply_message.h"
#include "core/protocol/v1/reserve_buttons_message.h"
#include "core/protocol/v2/message_v2.h"
#include "core/util/console.h"

#include <numeric>

namespace korvell {

namespace {
// Longer frames (the download) are described by their size only.
constexpr std::size_t kLongestDescribedFrame = 64;
} // namespace

Bytes Message::payload() const { return _data ? parsePayload(*_data) : Bytes{}; }

Bytes Message::build() const
{
    const Bytes body = payload();
    Bytes frame;
    frame.reserve(body.size() + minLength);
    frame.push_back(kHostStart);
    frame.push_back(code());
    // The length comes from payloadLength(), not from body, so an override of payload() must
    // return exactly that many bytes.
    frame.push_back(static_cast<std::uint8_t>(payloadLength()));
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(checksum(body));
    return frame;
}

Bytes Message::data() const { return _data ? *_data : build(); }

std::string Message::describe() const
{
    std::string text(name());
    // This must precede both hexadecimal dumps, which would print the password bytes.
    if (secret())
        return text;
    if (isReceived()) {
        // Read in place: a download frame is 18 KB.
        const ByteView received = frame();
        if (received.size() > kLongestDescribedFrame)
            return text + " (" + std::to_string(received.size()) + " bytes)";
        return text + " " + toHex(received.data(), received.size());
    }
    const Bytes built = build();
    if (built.size() > kLongestDescribedFrame)
        return text + " (" + std::to_string(built.size()) + " bytes)";
    return text + " " + toHex(built);
}

std::uint8_t Message::checksum(ByteView bytes)
{
    // The sum is cut to its low byte: 200 + 100 = 300 gives 44, and an empty payload gives 0.
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

bool Message::checkStart(ByteView bytes)
{
    return !bytes.empty() && (bytes[0] == kDeviceStart || bytes[0] == MessageV2::kStart);
}

void Message::deliver(ReportSink&) const {}

Message::Parsed Message::parseFrom(ByteView bytes, ReportSink& sink)
{
    if (bytes.empty())
        return {};
    if (bytes[0] == kDeviceStart)
        return _parseFrom(bytes);
    if (bytes[0] == MessageV2::kStart)
        return MessageV2::parseFrom(bytes, sink);
    // With any other first byte the caller is told to drop everything it passed in.
    return {nullptr, bytes.size()};
}

Message::Parsed Message::_parseFrom(ByteView bytes)
{
    if (bytes.size() < minLength)
        return {};
    // A length byte of 6 means a 10-byte frame; with 8 bytes present, the empty result below keeps
    // them until the rest arrives.
    const std::size_t payloadLength = bytes[kLengthOffset];
    const std::size_t frameLength = payloadLength + minLength;
    if (bytes.size() < frameLength)
        return {};
    const ByteView frame = bytes.first(frameLength);
    const std::uint8_t computed = checksum(frame.subspan(kPayloadOffset, payloadLength));
    // The length byte lies outside the checksum, yet it decides how much is skipped here.
    if (computed != frame.back()) {
        consoleLine("checksum error: " + std::to_string(computed));
        return {nullptr, frameLength};
    }
    // Null means a code with no report class; the intact frame is skipped by its length.
    auto message = from(frame);
    if (!message)
        return {nullptr, frameLength};
    if (message->payloadLength() != payloadLength) {
        // The layout of every report is fixed; a frame of another length is not
        // that report, so it is dropped whole and the frames behind it still count.
        consoleLine("length mismatch: " + std::string(message->name()) + " carries " + std::to_string(payloadLength) +
                    " bytes, expected " + std::to_string(message->payloadLength()));
        return {nullptr, frameLength};
    }
    return {std::move(message), frameLength};
}

std::unique_ptr<Message> Message::from(ByteView frame)
{
    if (frame.size() <= kCodeOffset)
        return nullptr;
    // The message owns a copy, so it outlives the removal of the frame from the receive buffer.
    Bytes bytes(frame.begin(), frame.end());
    switch (frame[kCodeOffset]) {
    case InitMessage::kDeviceCode:
        return std::make_unique<InitMessage>(std::move(bytes));
    case DeviceMessage::kCode:
        return std::make_unique<DeviceMessage>(std::move(bytes));
    case ReplyMessage::kCode:
        return std::make_unique<ReplyMessage>(std::move(bytes));
    case EqualizerMaskMessage::kCode:
        return std::make_unique<EqualizerMaskMessage>(std::move(bytes));
    case ReserveButtonsMessage::kCode:
        return std::make_unique<ReserveButtonsMessage>(std::move(bytes));
    default:
        return nullptr;
    }
}

Bytes Message::parsePayload(ByteView frame)
{
    if (frame.size() < minLength)
        return {};
    // The last byte is the checksum, so a frame of exactly four bytes has an empty payload.
    return Bytes(frame.begin() + kPayloadOffset, frame.end() - 1);
}

} // namespace korvell
