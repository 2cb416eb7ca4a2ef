#include "core/protocol/v1/device_message.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/protocol/byte_reader.h"
#include "core/store/data_center.h"
#include "core/util/console.h"
#include "core/util/utf8.h"

namespace korvell {

namespace {
void fail(const ByteReader& reader) { consoleLine("DeviceMessage: " + reader.error()); }

std::string_view asText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
} // namespace

void DeviceMessage::receive()
{
    const Bytes body = payload();
    ByteReader reader(body);
    const auto version = reader.byte("protocol version");
    if (!version)
        return fail(reader);
    DataCenter::protocolVersion = *version;

    const auto model = reader.take(kUnusedSize, "unused") ? reader.take(kModelSize, "model") : std::nullopt;
    if (!model)
        return fail(reader);
    // One character per byte; the model is padded with NULs, which are dropped.
    std::string modelText = latin1ToUtf8(asText(*model));
    std::erase(modelText, '\0');
    DataCenter::model = std::move(modelText);

    const auto firmware = reader.take(kFirmwareSize, "firmware");
    if (!firmware)
        return fail(reader);
    // Kept exactly as sent, NULs included.
    DataCenter::firmware = latin1ToUtf8(asText(*firmware));

    TopicBus::instance().publish(topics::kAuthenticate, 1);
}

} // namespace korvell
