/*
 * Turns the DSP's identity report into text fields for the sink. deliver() calls decode(), which
 * walks the payload once in wire order. The first missing field ends the walk with a logged error,
 * and the sink is then not called.
 */
#include "core/protocol/v1/device_message.h"

#include "core/protocol/byte_reader.h"
#include "core/protocol/report_sink.h"
#include "core/util/console.h"
#include "core/util/utf8.h"

namespace korvell {

namespace {
// The nullopt_t result converts to the caller's optional, so logging and giving up fit in one
// return.
std::nullopt_t fail(const ByteReader& reader)
{
    consoleLine("DeviceMessage: " + reader.error());
    return std::nullopt;
}

std::string_view asText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
} // namespace

std::optional<DeviceMessage::Identity> DeviceMessage::decode() const
{
    const Bytes body = payload();
    ByteReader reader(body);
    Identity identity;
    const auto version = reader.byte("protocol version");
    if (!version)
        return fail(reader);
    identity.protocolVersion = *version;

    // The two unused bytes must be consumed first so that the model starts at offset 3.
    const auto model = reader.take(kUnusedSize, "unused") ? reader.take(kModelSize, "model") : std::nullopt;
    if (!model)
        return fail(reader);
    // One character per byte; the model is padded with NULs, which are dropped.
    identity.model = latin1ToUtf8(asText(*model));
    std::erase(identity.model, '\0');

    const auto firmware = reader.take(kFirmwareSize, "firmware");
    if (!firmware)
        return fail(reader);
    identity.firmware = latin1ToUtf8(asText(*firmware));
    return identity;
}

void DeviceMessage::deliver(ReportSink& sink) const
{
    if (const auto identity = decode())
        sink.onIdentity(*identity);
}

} // namespace korvell
