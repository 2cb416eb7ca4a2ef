#include "core/protocol/v2/message_v2.h"

#include "core/protocol/v2/ack_message_v2.h"
#include "core/protocol/v2/load_message.h"
#include "core/protocol/report_sink.h"
#include "core/util/console.h"

#include <algorithm>

namespace korvell {

namespace {
// After a damaged header the length is not trusted: drop up to the next byte
// that can start a device frame.
std::size_t bytesBeforeNextStart(Message::ByteView bytes)
{
    const auto next = std::find_if(bytes.begin() + 1, bytes.end(), [](std::uint8_t byte) {
        return byte == Message::kDeviceStart || byte == MessageV2::kStart;
    });
    return static_cast<std::size_t>(next - bytes.begin());
}

// Whether a header's body length can be right for the code that follows it. The
// DSP sends only downloads (at most the longest layout; shorter ones are decoded
// as far as they go) and import acknowledgements.
bool plausibleBody(Message::ByteView bytes, std::size_t body)
{
    constexpr std::size_t kProtocolVersionOffset = MessageV2::kCodeOffset + LoadMessage::kProtocolVersion;
    switch (MessageV2::parseCode(bytes)) {
    case LoadMessage::kCode: {
        const std::size_t longest =
            bytes.size() > kProtocolVersionOffset
                ? LoadMessage::bodySize(bytes[kProtocolVersionOffset])
                : std::max(LoadMessage::bodySize(1), LoadMessage::bodySize(2));
        return body <= longest + 1; // the payload and its checksum
    }
    case AckMessageV2::kCode:
        return body <= AckMessageV2::kLongestBody;
    default:
        return false;
    }
}

} // namespace

std::size_t MessageV2::bodyLength() const
{
    if (isReceived())
        return parseBodyLength(frame());
    return payload().size() + 1;
}

std::size_t MessageV2::payloadLength() const { return bodyLength() - 1; }

Bytes MessageV2::payload() const
{
    const ByteView bytes = frame();
    if (bytes.size() < kHeaderLength + kMinBodyLength)
        return {};
    return Bytes(bytes.begin() + kPayloadOffset, bytes.end() - 1);
}

Bytes MessageV2::build() const
{
    const Bytes body = payload();
    const std::size_t bodyLength = body.size() + 1;
    Bytes frame;
    frame.reserve(bodyLength + kHeaderLength);
    frame.push_back(kStart);
    frame.push_back(static_cast<std::uint8_t>(bodyLength >> 8));
    frame.push_back(static_cast<std::uint8_t>(bodyLength & 0xFF));
    frame.push_back(checksum(frame));
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(checksum(body));
    return frame;
}

Message::Parsed MessageV2::parseFrom(ByteView bytes, ReportSink& sink)
{
    if (bytes.size() < minLength) {
        if (consoleVerbose())
            consoleLine("v2: data.length < Message.minLength");
        return {};
    }
    if (checksum(bytes.first(kHeaderChecksumOffset)) != bytes[kHeaderChecksumOffset]) {
        consoleLine("v2: head checksum !=");
        return {nullptr, bytesBeforeNextStart(bytes)};
    }
    const std::size_t body = parseBodyLength(bytes);
    const std::size_t frameLength = body + kHeaderLength;
    if (body < kMinBodyLength) {
        consoleLine("v2: body length " + std::to_string(body) + " < " + std::to_string(kMinBodyLength));
        return {nullptr, std::min(frameLength, bytes.size())};
    }
    // Judged as soon as the code is there: a false header match in stray bytes
    // would otherwise hold back every frame behind it for up to 64 KiB.
    if (bytes.size() > kCodeOffset && !plausibleBody(bytes, body)) {
        if (parseCode(bytes) == LoadMessage::kCode || parseCode(bytes) == AckMessageV2::kCode)
            consoleLine("v2: body length " + std::to_string(body) + " cannot be right for code " +
                        std::to_string(parseCode(bytes)));
        return {nullptr, bytesBeforeNextStart(bytes)};
    }
    if (bytes.size() < frameLength) {
        reportDownloadProgress(bytes, sink);
        // Once per notification while a download arrives.
        if (consoleVerbose())
            consoleLine("v2: length <");
        return {};
    }
    const ByteView frame = bytes.first(frameLength);
    const std::uint8_t computed = checksum(frame.subspan(kPayloadOffset, body - 1));
    if (computed != frame.back()) {
        consoleLine("v2: payload checksum  != " + std::to_string(computed) + " != " + std::to_string(frame.back()));
        // A damaged download is a failure, never a finished initialisation
        // over a store that was not filled.
        if (parseCode(frame) == LoadMessage::kCode)
            sink.onDamagedDownload();
        return {nullptr, frameLength};
    }
    // The last step of the progress (and "kite-topic-init-finished") only for
    // a frame whose checksum holds.
    reportDownloadProgress(bytes, sink);
    return {from(frame), frameLength};
}

std::unique_ptr<Message> MessageV2::from(ByteView frame)
{
    if (frame.size() <= kCodeOffset)
        return nullptr;
    switch (frame[kCodeOffset]) {
    case LoadMessage::kCode:
        return std::make_unique<LoadMessage>(Bytes(frame.begin(), frame.end()));
    case AckMessageV2::kCode:
        return std::make_unique<AckMessageV2>(Bytes(frame.begin(), frame.end()));
    default:
        return nullptr;
    }
}

std::size_t MessageV2::parseBodyLength(ByteView bytes)
{
    return (std::size_t{bytes[kBodyLengthOffset]} << 8) | bytes[kBodyLengthOffset + 1];
}

std::uint8_t MessageV2::parseCode(ByteView bytes) { return bytes[kCodeOffset]; }

void MessageV2::reportDownloadProgress(ByteView bytes, ReportSink& sink)
{
    if (bytes.size() <= kCodeOffset || parseCode(bytes) != LoadMessage::kCode)
        return;
    const std::size_t total = parseBodyLength(bytes) + kHeaderLength;
    // Bytes of a following frame are not part of this download.
    const std::size_t received = std::min(bytes.size(), total);
    sink.onDownloadProgress(static_cast<int>(total), static_cast<int>(received));
}

} // namespace korvell
