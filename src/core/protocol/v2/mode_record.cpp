/*
 * Converts a ModeModel to and from the flat byte record whose offsets the header lists. Encoding
 * appends the fields in offset order and asserts the position before each group; decoding takes
 * the same fields in the same order, as whole blocks that small lambdas store into the model.
 * Neither direction seeks, so the order of the statements is the layout. A field changed on one
 * side has to change on the other and in the offsets.
 */
#include "core/protocol/v2/mode_record.h"

#include "core/protocol/band_mask.h"
#include "core/protocol/v1/frequency_mix_message.h"
#include "core/protocol/noise_flags.h"
#include "core/protocol/route_byte.h"
#include "core/protocol/wire.h"

#include <cassert>
#include <cstdlib>

namespace korvell {

namespace {

// Stored values are in 0.01 dB, the record counts 0.25 dB steps.
constexpr int kCentibelsPerStep = 25;
// 16 outputs of 36 bands make 576 cells, so the one-byte gains fill offsets 241 to 816 and the Q
// values start at 817.
constexpr std::size_t kEqCells = std::size_t{kOutputCount} * kBandCount;

static_assert(ModeRecord::kDelays == ModeRecord::kVolumes + kOutputCount);
static_assert(ModeRecord::kPhases == ModeRecord::kDelays + 2 * kOutputCount);
static_assert(ModeRecord::kBandMasks == ModeRecord::kPhases + kOutputCount);
static_assert(ModeRecord::kCrossOvers == ModeRecord::kBandMasks + BandMask::kSize * kOutputCount);
static_assert(ModeRecord::kGains == ModeRecord::kCrossOvers + ModeRecord::kCrossOverSize * kOutputCount);
static_assert(ModeRecord::kQValues == ModeRecord::kGains + kEqCells);
static_assert(ModeRecord::kFrequencies == ModeRecord::kQValues + kEqCells);
static_assert(ModeRecord::kReserved == ModeRecord::kFrequencies + 2 * kEqCells);
// The 4 has to equal the size of mode.reserved, because encode and decode run over that container
// and not over a constant.
static_assert(ModeRecord::kMasterVolume == ModeRecord::kReserved + 4);
static_assert(ModeRecord::kHighRoutes == ModeRecord::kUnused + ModeRecord::kUnusedSize);
static_assert(ModeRecord::kLowRoutes == ModeRecord::kHighRoutes + kHighInputCount * kOutputCount);
static_assert(ModeRecord::kDigitRoutes == ModeRecord::kLowRoutes + kLowInputCount * kOutputCount);
static_assert(ModeRecord::kNoiseFlags == ModeRecord::kDigitRoutes + kDigitInputCount * kOutputCount);
static_assert(ModeRecord::kFrequencyMix == ModeRecord::kNoiseGates + 2 * kNoiseCount);
static_assert(ModeRecord::kMixSources == ModeRecord::kFrequencyMix + 3);
static_assert(ModeRecord::kMixRoutes == ModeRecord::kMixSources + kMixSlotCount);
// A version 1 record ends where the mix sources would start. The full one adds 6 source bytes and
// 6 x 16 route bytes: 2916 + 6 + 96 = 3018.
static_assert(ModeRecord::kSizeVersion1 == 2916 && ModeRecord::kSize == 3018);

// Writes one byte per output for each input in turn. The phase belongs to the input, so it is
// repeated in every byte of that input's row. inputs is indexed along with routes and must not be
// shorter.
template <typename Routes, typename Inputs>
void writeRoutes(ByteWriter& writer, const Routes& routes, const Inputs& inputs)
{
    for (std::size_t input = 0; input < routes.size(); ++input) {
        for (const int percent : routes[input])
            writer.byte(RouteByte::encode(percent, inputs[input].phase));
    }
}

// Reads one field of size bytes and hands them to store; false when they are missing.
template <typename Store>
bool field(ByteReader& reader, std::size_t size, std::string_view name, Store store)
{
    // A field is stored whole or not at all: store runs only when all size bytes are there, which
    // lets the lambdas index up to size without checks of their own.
    const auto bytes = reader.take(size, name);
    if (!bytes)
        return false;
    store(bytes->data());
    return true;
}

// Route bytes of every input (input-major); an input's flags follow its byte of the last output.
template <typename Routes, typename Inputs>
auto readRoutes(Routes& routes, Inputs& inputs)
{
    // The returned function holds references, so routes and inputs must outlive it; decode calls
    // it within the same expression. With 16 outputs, input 2 and output 3 come from byte 2 x 16 +
    // 3 = 35.
    return [&routes, &inputs](const std::uint8_t* bytes) {
        for (std::size_t input = 0; input < routes.size(); ++input) {
            for (std::size_t output = 0; output < kOutputCount; ++output)
                RouteByte::decode(bytes[input * kOutputCount + output], routes[input][output], inputs[input]);
        }
    };
}

template <typename Routes>
constexpr std::size_t routeBytes(const Routes& routes)
{
    return routes.size() * kOutputCount;
}

} // namespace

int ModeRecord::quarterDecibelSteps(int centibels)
{
    // Rounds the magnitude and restores the sign afterwards, because integer division cuts towards
    // zero. Adding 12 before dividing by 25 turns 37 into 49 / 25 = 1 and 38 into 50 / 25 = 2, so
    // -38 becomes -2.
    const int steps = (std::abs(centibels) + kCentibelsPerStep / 2) / kCentibelsPerStep;
    return centibels < 0 ? -steps : steps;
}

void ModeRecord::encode(ByteWriter& writer, const ModeModel& mode, int modeNumber, int protocolVersion)
{
    // The writer may already hold other bytes, so positions are measured from here. Without
    // assertions neither this nor the offset parameter below is used, hence the attributes.
    [[maybe_unused]] const std::size_t start = writer.size();
    const auto at = [&]([[maybe_unused]] std::size_t offset) { assert(writer.size() - start == offset); };

    at(kModeNumber);
    writer.byte(modeNumber);
    at(kVolumes);
    // The rounding loses what lies between steps: -610 goes out as -24 steps and decodes to -600.
    // A signed byte spans -128 to 127 steps, which is -3200 to 3175 in stored units.
    for (const int volume : mode.volumes)
        writer.signedByte(quarterDecibelSteps(volume));
    at(kDelays);
    for (const int delay : mode.delays)
        writer.unsigned16(delay);
    at(kPhases);
    for (const int phase : mode.phases)
        writer.unsignedByte(phase);
    at(kBandMasks);
    for (const ChannelBands& bands : mode.equalizers)
        BandMask::write(writer, BandMask::of(bands));
    at(kCrossOvers);
    // Each output takes 2 + 1 + 2 + 1 = 6 bytes, high filter first; decode picks them up at 0, 2,
    // 3 and 5.
    for (const CrossOverModel& filters : mode.crossOvers) {
        writer.unsigned16(filters.highFrequency);
        writer.signedByte(filters.highSlope);
        writer.unsigned16(filters.lowFrequency);
        writer.signedByte(filters.lowSlope);
    }
    // The equalizer is sent as three separate tables, not band by band. All three run through the
    // outputs and, within each, through the bands, which is the order decode's cell index relies
    // on.
    at(kGains);
    for (const ChannelBands& bands : mode.equalizers) {
        for (const EqualizerModel& band : bands)
            writer.signedByte(quarterDecibelSteps(band.gain));
    }
    at(kQValues);
    for (const ChannelBands& bands : mode.equalizers) {
        for (const EqualizerModel& band : bands)
            writer.unsignedByte(band.qValue);
    }
    at(kFrequencies);
    for (const ChannelBands& bands : mode.equalizers) {
        for (const EqualizerModel& band : bands)
            writer.unsigned16(band.frequency);
    }
    at(kReserved);
    for (const int value : mode.reserved)
        writer.unsignedByte(value);
    at(kMasterVolume);
    writer.signedByte(mode.masterVolume);
    at(kUnused);
    // No model field stands behind these bytes. Decode takes and drops them, so whatever a device
    // sends here does not survive a round trip, unlike the reserved bytes above.
    writer.zeros(kUnusedSize);
    at(kHighRoutes);
    writeRoutes(writer, mode.highRoute, mode.highInputs);
    at(kLowRoutes);
    writeRoutes(writer, mode.lowRoute, mode.lowInputs);
    at(kDigitRoutes);
    writeRoutes(writer, mode.digitRoute, mode.digitInputs);
    at(kNoiseFlags);
    writer.byte(NoiseFlags::of(mode.noises));
    at(kNoiseGates);
    for (const NoiseModel& gate : mode.noises) {
        writer.signedByte(gate.value);
        writer.signedByte(gate.time);
    }
    at(kFrequencyMix);
    for (const int value : mode.frequencyMix)
        writer.byte(FrequencyMixMessage::wireByte(value));
    // Everything before this point is the same for all protocol versions, so the mixing fields can
    // simply follow as a tail.
    if (hasMixing(protocolVersion)) {
        at(kMixSources);
        for (const int source : mode.mixSources)
            writer.unsignedByte(source);
        at(kMixRoutes);
        writeRoutes(writer, mode.mixRoute, mode.mixInputs);
    }
    // Checks the total as well: 2916 bytes without mixing, 3018 with it.
    at(size(protocolVersion));
}

bool ModeRecord::decode(ByteReader& reader, ModeModel& mode, int protocolVersion, int& modeNumber)
{
    using wire::signedByte;
    // The && chain runs left to right and stops at the first false, so the fields are taken in
    // record order and nothing is read after a missing one. Moving a link would make the later
    // fields read the wrong bytes.
    const bool ok =
        field(reader, 1, "mode number", [&](const std::uint8_t* bytes) { modeNumber = bytes[0]; }) &&
        field(reader, kOutputCount, "volumes",
              [&](const std::uint8_t* bytes) {
                  // The byte 0xF8 is -8 steps and is stored as -200, that is -2 dB.
                  for (int o = 0; o < kOutputCount; ++o)
                      mode.volumes[o] = signedByte(bytes[o]) * kCentibelsPerStep;
              }) &&
        field(reader, 2 * kOutputCount, "delays",
              [&](const std::uint8_t* bytes) {
                  for (int o = 0; o < kOutputCount; ++o)
                      mode.delays[o] = wire::u16At(bytes + 2 * o);
              }) &&
        field(reader, kOutputCount, "phases",
              [&](const std::uint8_t* bytes) {
                  for (int o = 0; o < kOutputCount; ++o)
                      mode.phases[o] = bytes[o];
              }) &&
        field(reader, BandMask::kSize * kOutputCount, "band masks",
              [&](const std::uint8_t* bytes) {
                  // Updates the bands of output o in place from its 5-byte mask; their gains, Q
                  // values and frequencies come from later fields.
                  for (int o = 0; o < kOutputCount; ++o) {
                      const std::span<const std::uint8_t, BandMask::kSize> mask(bytes + BandMask::kSize * o,
                                                                                BandMask::kSize);
                      BandMask::apply(BandMask::read(mask), mode.equalizers[o]);
                  }
              }) &&
        field(reader, kCrossOverSize * kOutputCount, "crossovers",
              [&](const std::uint8_t* bytes) {
                  // The low frequency starts at the odd offset 3, which is fine because u16At
                  // joins single bytes and needs no alignment.
                  for (int o = 0; o < kOutputCount; ++o) {
                      const std::uint8_t* filter = bytes + kCrossOverSize * o;
                      CrossOverModel& filters = mode.crossOvers[o];
                      filters.highFrequency = wire::u16At(filter);
                      filters.highSlope = signedByte(filter[2]);
                      filters.lowFrequency = wire::u16At(filter + 3);
                      filters.lowSlope = signedByte(filter[5]);
                  }
              }) &&
        field(reader, kEqCells, "gains",
              [&](const std::uint8_t* bytes) {
                  // Undoes the output-then-band order of encode: cell 40 is output 40 / 36 = 1,
                  // band 40 % 36 = 4.
                  for (std::size_t cell = 0; cell < kEqCells; ++cell)
                      mode.equalizers[cell / kBandCount][cell % kBandCount].gain =
                          signedByte(bytes[cell]) * kCentibelsPerStep;
              }) &&
        field(reader, kEqCells, "Q values",
              [&](const std::uint8_t* bytes) {
                  for (std::size_t cell = 0; cell < kEqCells; ++cell)
                      mode.equalizers[cell / kBandCount][cell % kBandCount].qValue = bytes[cell];
              }) &&
        field(reader, 2 * kEqCells, "frequencies",
              [&](const std::uint8_t* bytes) {
                  for (std::size_t cell = 0; cell < kEqCells; ++cell)
                      mode.equalizers[cell / kBandCount][cell % kBandCount].frequency = wire::u16At(bytes + 2 * cell);
              }) &&
        field(reader, mode.reserved.size(), "reserved",
              [&](const std::uint8_t* bytes) {
                  for (std::size_t i = 0; i < mode.reserved.size(); ++i)
                      mode.reserved[i] = bytes[i];
              }) &&
        field(reader, 1, "master volume", [&](const std::uint8_t* bytes) { mode.masterVolume = signedByte(bytes[0]); }) &&
        field(reader, kUnusedSize, "unused", [](const std::uint8_t*) {}) &&
        field(reader, routeBytes(mode.highRoute), "high-level routes", readRoutes(mode.highRoute, mode.highInputs)) &&
        field(reader, routeBytes(mode.lowRoute), "low-level routes", readRoutes(mode.lowRoute, mode.lowInputs)) &&
        field(reader, routeBytes(mode.digitRoute), "digital routes", readRoutes(mode.digitRoute, mode.digitInputs)) &&
        field(reader, 1, "noise flags", [&](const std::uint8_t* bytes) { NoiseFlags::apply(bytes[0], mode.noises); }) &&
        field(reader, 2 * kNoiseCount, "noise gates",
              [&](const std::uint8_t* bytes) {
                  // Value and time alternate, so gate 2 is found in bytes 4 and 5.
                  for (int e = 0; e < kNoiseCount; ++e) {
                      mode.noises[e].value = signedByte(bytes[2 * e]);
                      mode.noises[e].time = signedByte(bytes[2 * e + 1]);
                  }
              }) &&
        field(reader, mode.frequencyMix.size(), "frequency mixing", [&](const std::uint8_t* bytes) {
            for (std::size_t i = 0; i < mode.frequencyMix.size(); ++i)
                mode.frequencyMix[i] = signedByte(bytes[i]);
        });
    // Serves two cases: a failed read returns false, and a complete record without mixing returns
    // true, leaving the mode's mix sources and routes as they were.
    if (!ok || !hasMixing(protocolVersion))
        return ok;
    return field(reader, kMixSlotCount, "mix sources",
                 [&](const std::uint8_t* bytes) {
                     for (int slot = 0; slot < kMixSlotCount; ++slot)
                         mode.mixSources[slot] = bytes[slot];
                 }) &&
           field(reader, routeBytes(mode.mixRoute), "mix routes", readRoutes(mode.mixRoute, mode.mixInputs));
}

} // namespace korvell
