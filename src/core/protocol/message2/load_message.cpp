/*
 * Decodes the device's full state download into DataCenter. receive() wraps the payload in a
 * ByteReader and decode() reads strictly front to back: header, one record per mode, device
 * record, reserve-button states where the version has mixing, and the active mode. The protocol
 * version read near the start decides which later fields exist, so it is passed on to each
 * version-dependent step. Values are stored as they are read, and the topics are published only
 * once the whole body has decoded.
 */
#include "core/protocol/message2/load_message.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/protocol/byte_reader.h"
#include "core/protocol/message2/device_record.h"
#include "core/protocol/message2/mode_record.h"
#include "core/protocol/wire.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <string>
#include <type_traits>

namespace korvell {

namespace {

constexpr std::size_t kUnusedFlagsSize = 2;
constexpr std::size_t kUnusedHeaderSize = 8;
constexpr std::size_t kActivationTimeSize = 5;
constexpr int kPairCount = kOutputCount / 2;

// decodeHeader() reads by sequence, not by offset. These checks tie the sizes it skips and reads
// to the offsets declared in LoadMessage, so changing one without the other stops the build.
static_assert(LoadMessage::kUnusedFlags == LoadMessage::kFlags + 2);
static_assert(LoadMessage::kActivationYear == LoadMessage::kUnusedFlags + kUnusedFlagsSize);
static_assert(LoadMessage::kUnusedHeader == LoadMessage::kActivationTime + kActivationTimeSize);
static_assert(LoadMessage::kMutes == LoadMessage::kUnusedHeader + kUnusedHeaderSize);
static_assert(LoadMessage::kBandLayout == LoadMessage::kMasks + 2 * kMaskCount);
static_assert(LoadMessage::kModeRecords == LoadMessage::kPairLimits + kPairCount);

template <typename Values>
std::string joined(const Values& values)
{
    std::string text;
    for (const auto& value : values) {
        if (!text.empty())
            text += ", ";
        // Has to be decided at compile time: std::to_string does not accept a string, so that
        // branch must be discarded for names.
        if constexpr (std::is_convertible_v<decltype(value), std::string>)
            text += value;
        else
            text += std::to_string(value);
    }
    return text;
}

} // namespace

std::size_t LoadMessage::tailSize(int protocolVersion)
{
    // The optional byte holds the reserve-button states, the last one the active mode, matching
    // the end of decode().
    return DeviceRecord::kSize + (ModeRecord::hasMixing(protocolVersion) ? 1 : 0) + 1;
}

std::size_t LoadMessage::bodySize(int protocolVersion)
{
    return kHeaderSize + kModeCount * ModeRecord::size(protocolVersion) + tailSize(protocolVersion);
}

void LoadMessage::receive()
{
    consoleLine("接收初始化参数");
    const Bytes body = payload();
    ByteReader reader(body);
    // A failed decode returns before any publish, so subscribers are not told of a partial
    // download.
    if (!decode(reader)) {
        consoleLine("LoadMessage: " + reader.error() + "; the download stops here");
        return;
    }
    // Surplus bytes are logged but do not make the download fail.
    if (reader.remaining() > 0)
        consoleLine("LoadMessage: " + std::to_string(reader.remaining()) + " bytes after the active mode ignored");
    TopicBus::instance().publish(topics::kConnection, 3);
    TopicBus::instance().publish(topics::kDataUpdated, 0);
}

bool LoadMessage::decodeHeader(ByteReader& reader, int& protocolVersion)
{
    if (!reader.take(1, "code"))
        return false;
    const auto version = reader.byte("protocol version");
    if (!version)
        return false;
    protocolVersion = *version;
    DataCenter::protocolVersion = protocolVersion;
    consoleLine("protocolVersion: " + std::to_string(protocolVersion));

    const auto flags = reader.u16("device flags");
    if (!flags)
        return false;
    DataCenter::routingEnabled = (*flags & kRoutingEnabledBit) != 0;
    DataCenter::forceLinked = (*flags & kForceLinkedBit) != 0;

    // Each step runs only if the one before it succeeded. A filled time therefore implies a filled
    // year, which is why *year can be read below after testing time alone.
    const auto year = reader.take(kUnusedFlagsSize, "unused") ? reader.u16("activation year") : std::nullopt;
    const auto time = year ? reader.take(kActivationTimeSize, "activation time") : std::nullopt;
    if (!time)
        return false;
    // Year 0 leaves activatedAt as it was.
    if (*year != 0)
        DataCenter::activatedAt = LocalDateTime{*year, (*time)[0], (*time)[1], (*time)[2], (*time)[3], (*time)[4]};

    const auto mutes = reader.take(kUnusedHeaderSize, "unused") ? reader.take(kOutputCount, "mutes") : std::nullopt;
    if (!mutes)
        return false;
    for (int o = 0; o < kOutputCount; ++o)
        DataCenter::mutes[o] = (*mutes)[o];

    // Version 1 has one test byte per output at this point; other versions have big-endian 16-bit
    // masks instead.
    if (protocolVersion == 1) {
        const auto tests = reader.take(kOutputCount, "tests");
        if (!tests)
            return false;
        for (int o = 0; o < kOutputCount; ++o)
            DataCenter::tests[o] = (*tests)[o];
    } else {
        const auto masks = reader.take(2 * kMaskCount, "masks");
        if (!masks)
            return false;
        for (int i = 0; i < kMaskCount; ++i)
            DataCenter::masks[i] = wire::u16At(masks->data() + 2 * i);
        consoleLine("MASKS: " + joined(DataCenter::masks));
    }

    const auto layout = reader.byte("EQ band layout");
    if (!layout)
        return false;
    DataCenter::eqBandCount = *layout;
    const auto limits = reader.take(kPairCount, "pair limits");
    if (!limits)
        return false;
    // One limit byte serves two neighbouring outputs: pair 1 fills indexes 2 and 3.
    for (int pair = 0; pair < kPairCount; ++pair) {
        DataCenter::eqValidNumbers[2 * pair] = (*limits)[pair];
        DataCenter::eqValidNumbers[2 * pair + 1] = (*limits)[pair];
    }
    return true;
}

bool LoadMessage::decode(ByteReader& reader)
{
    int protocolVersion = 0;
    if (!decodeHeader(reader, protocolVersion))
        return false;

    // The records carry no index here; their order in the body is the order of DataCenter::modes.
    for (ModeModel& mode : DataCenter::modes) {
        if (!ModeRecord::decode(reader, mode, protocolVersion))
            return false;
        if (ModeRecord::hasMixing(protocolVersion))
            consoleLine("frequencyMixMap: " + joined(mode.mixSources));
    }

    if (!DeviceRecord::decode(reader))
        return false;
    consoleLine("outputNames: " + joined(DataCenter::outputNames));
    consoleLine("outputNames offset: " + std::to_string(reader.position()));

    if (ModeRecord::hasMixing(protocolVersion)) {
        const auto flags = reader.byte("reserve-button states");
        if (!flags)
            return false;
        // Bit i belongs to button i, lowest bit first: a byte of 5 sets buttons 0 and 2.
        for (int button = 0; button < kReserveButtonCount; ++button)
            DataCenter::reserveFlags[button] = ((*flags >> button) & 1) != 0;
    }

    const auto index = reader.byte("active mode");
    if (!index)
        return false;
    // byte() yields 0 to 255, so only the upper bound needs a test. fail() supplies the reason
    // that receive() logs, since the read itself succeeded.
    if (*index >= kModeCount) {
        reader.fail("active mode " + std::to_string(*index) + " does not exist");
        return false;
    }
    // Comes last, when every mode record is already in the store.
    DataCenter::selectMode(*index);
    consoleLine(std::to_string(*index) + " offset: " + std::to_string(reader.position()));
    return true;
}

} // namespace korvell
