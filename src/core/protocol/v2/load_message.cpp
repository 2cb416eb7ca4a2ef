/*
 * Decodes a download front to back into a parameter set supplied by the caller. The header has to
 * come first, because the protocol version stored there decides the size of the mode records and
 * whether a reserve-button byte follows the device record. Each step returns false at the first
 * fault, and decodeInto() turns that into an Outcome with the reader's error.
 */
#include "core/protocol/v2/load_message.h"

#include "core/protocol/byte_reader.h"
#include "core/protocol/v2/device_record.h"
#include "core/protocol/v2/mode_record.h"
#include "core/protocol/report_sink.h"
#include "core/protocol/wire.h"
#include "core/store/device_parameter_set.h"
#include "core/util/console.h"

#include <string>
#include <type_traits>

namespace korvell {

namespace {

constexpr std::size_t kUnusedFlagsSize = 2;
constexpr std::size_t kUnusedHeaderSize = 8;
constexpr std::size_t kActivationTimeSize = 5;
constexpr int kPairCount = kOutputCount / 2;

// The decoding below reads in sequence and does not use these offsets. The assertions tie them to
// the sizes it takes, so changing only one side stops the build.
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
        // The branch not chosen is discarded at compile time, so std::to_string is not
        // instantiated for string elements.
        if constexpr (std::is_convertible_v<decltype(value), std::string>)
            text += value;
        else
            text += std::to_string(value);
    }
    return text;
}

} // namespace

// Without mixing this is 323 + 1 = 324 bytes; with mixing the reserve-button byte makes it 325.
std::size_t LoadMessage::tailSize(int protocolVersion)
{
    return DeviceRecord::kSize + (ModeRecord::hasMixing(protocolVersion) ? 1 : 0) + 1;
}

// Counts the payload only; plausibleBody() in message_v2.cpp adds one for the checksum when it
// judges a received length.
std::size_t LoadMessage::bodySize(int protocolVersion)
{
    return kHeaderSize + kModeCount * ModeRecord::size(protocolVersion) + tailSize(protocolVersion);
}

LoadMessage::Outcome LoadMessage::decodeInto(DeviceParameterSet& set) const
{
    const Bytes body = payload();
    ByteReader reader(body);
    Outcome outcome;
    outcome.complete = decode(reader, set);
    // Bytes left over after the last field do not fail the download; they are only counted.
    if (outcome.complete)
        outcome.unreadBytes = reader.remaining();
    else
        outcome.error = reader.error();
    return outcome;
}

// Passes the message itself, not decoded data, so the sink picks the set and calls decodeInto().
void LoadMessage::deliver(ReportSink& sink) const { sink.onDownload(*this); }

bool LoadMessage::decodeHeader(ByteReader& reader, DeviceParameterSet& set)
{
    // The payload starts with the message code, which is skipped to reach the version at offset 1.
    if (!reader.take(1, "code"))
        return false;
    const auto version = reader.byte("protocol version");
    if (!version)
        return false;
    // Must be set before the branch on tests or masks below, and decode() reads it back for the
    // records.
    set.protocolVersion = *version;
    consoleLine("protocolVersion: " + std::to_string(set.protocolVersion));

    const auto flags = reader.u16("device flags");
    if (!flags)
        return false;
    set.routingEnabled = (*flags & kRoutingEnabledBit) != 0;
    set.forceLinked = (*flags & kForceLinkedBit) != 0;

    // Each read runs only if the one before succeeded, so testing time alone also proves that year
    // holds a value.
    const auto year = reader.take(kUnusedFlagsSize, "unused") ? reader.u16("activation year") : std::nullopt;
    const auto time = year ? reader.take(kActivationTimeSize, "activation time") : std::nullopt;
    if (!time)
        return false;
    if (*year != 0)
        set.activatedAt = LocalDateTime{*year, (*time)[0], (*time)[1], (*time)[2], (*time)[3], (*time)[4]};

    const auto mutes = reader.take(kUnusedHeaderSize, "unused") ? reader.take(kOutputCount, "mutes") : std::nullopt;
    if (!mutes)
        return false;
    for (int o = 0; o < kOutputCount; ++o)
        set.mutes[o] = (*mutes)[o];

    // Either branch consumes 16 bytes, which keeps the band layout byte at offset 53 for every
    // version. Only the array that the version carries is filled; the other keeps its values.
    if (set.protocolVersion == 1) {
        const auto tests = reader.take(kOutputCount, "tests");
        if (!tests)
            return false;
        for (int o = 0; o < kOutputCount; ++o)
            set.tests[o] = (*tests)[o];
    } else {
        const auto masks = reader.take(2 * kMaskCount, "masks");
        if (!masks)
            return false;
        for (int i = 0; i < kMaskCount; ++i)
            set.masks[i] = wire::u16At(masks->data() + 2 * i);
        consoleLine("MASKS: " + joined(set.masks));
    }

    const auto layout = reader.byte("EQ band layout");
    if (!layout)
        return false;
    set.eqBandCount = *layout;
    const auto limits = reader.take(kPairCount, "pair limits");
    if (!limits)
        return false;
    // One limit serves both outputs of a pair: entry 3 fills outputs 6 and 7.
    for (int pair = 0; pair < kPairCount; ++pair) {
        set.eqValidNumbers[2 * pair] = (*limits)[pair];
        set.eqValidNumbers[2 * pair + 1] = (*limits)[pair];
    }
    return true;
}

bool LoadMessage::decode(ByteReader& reader, DeviceParameterSet& set)
{
    if (!decodeHeader(reader, set))
        return false;
    const int protocolVersion = set.protocolVersion;

    for (ModeModel& mode : set.modes) {
        // Stays -1 unless decode() stores a number, so a record that fails before that leaves
        // activeIndex alone. The number is applied before read is tested, so it counts even when a
        // later field of the record fails.
        int modeNumber = -1;
        const bool read = ModeRecord::decode(reader, mode, protocolVersion, modeNumber);
        // Each record's mode number stands as the active index until the last byte replaces it.
        if (modeNumber >= 0 && modeNumber < kModeCount)
            set.activeIndex = modeNumber;
        else if (modeNumber >= 0)
            consoleLine("LoadMessage: mode number " + std::to_string(modeNumber) + " does not exist");
        if (!read)
            return false;
        if (ModeRecord::hasMixing(protocolVersion))
            consoleLine("frequencyMixMap: " + joined(mode.mixSources));
    }

    if (!DeviceRecord::decode(reader, set))
        return false;
    consoleLine("outputNames: " + joined(set.outputNames));
    consoleLine("outputNames offset: " + std::to_string(reader.position()));

    if (ModeRecord::hasMixing(protocolVersion)) {
        const auto flags = reader.byte("reserve-button states");
        if (!flags)
            return false;
        // Bit n is the state of button n, counted from 0: a byte of 5 sets buttons 0 and 2 and
        // clears button 1.
        for (int button = 0; button < kReserveButtonCount; ++button)
            set.reserveFlags[button] = ((*flags >> button) & 1) != 0;
    }

    const auto index = reader.byte("active mode");
    if (!index)
        return false;
    // The byte itself was read, so fail() has to supply the error that decodeInto() reports. The
    // set then keeps the activeIndex it had after the mode records.
    if (*index >= kModeCount) {
        reader.fail("active mode " + std::to_string(*index) + " does not exist");
        return false;
    }
    set.activeIndex = *index;
    consoleLine(std::to_string(*index) + " offset: " + std::to_string(reader.position()));
    return true;
}

} // namespace korvell
