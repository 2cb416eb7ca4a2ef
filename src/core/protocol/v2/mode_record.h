#pragma once

#include "core/protocol/byte_reader.h"
#include "core/protocol/byte_writer.h"
#include "core/store/mode_model.h"

#include <cstddef>

namespace korvell {

// One mode's parameter set as the DSP holds it: the same layout in the download
// (device to host) and in the import slices (host to device). Offsets are from
// the record's first byte; docs/wire-protocol.md has the byte table.
class ModeRecord {
public:
    static constexpr std::size_t kModeNumber = 0;     // byte
    static constexpr std::size_t kVolumes = 1;        // 16 signed bytes, 0.25 dB steps
    static constexpr std::size_t kDelays = 17;        // 16 x 16-bit, 0.02 ms
    static constexpr std::size_t kPhases = 49;        // 16 bytes
    static constexpr std::size_t kBandMasks = 65;     // 16 x 5-byte band mask
    static constexpr std::size_t kCrossOvers = 145;   // 16 x (16-bit, signed byte, 16-bit, signed byte)
    static constexpr std::size_t kGains = 241;        // 16 x 36 signed bytes, 0.25 dB steps
    static constexpr std::size_t kQValues = 817;      // 16 x 36 bytes, Q x 10
    static constexpr std::size_t kFrequencies = 1393; // 16 x 36 x 16-bit, Hz
    static constexpr std::size_t kReserved = 2545;    // 4 bytes, carried unchanged
    static constexpr std::size_t kMasterVolume = 2549; // signed byte
    static constexpr std::size_t kUnused = 2550;      // 4 bytes
    static constexpr std::size_t kHighRoutes = 2554;  // 16 inputs x 16 outputs, route bytes
    static constexpr std::size_t kLowRoutes = 2810;   // 4 x 16
    static constexpr std::size_t kDigitRoutes = 2874; // 2 x 16
    static constexpr std::size_t kNoiseFlags = 2906;  // byte
    static constexpr std::size_t kNoiseGates = 2907;  // 3 x (threshold, time), signed bytes
    static constexpr std::size_t kFrequencyMix = 2913; // on, front, rear, signed bytes
    // Only with protocol versions other than 1:
    static constexpr std::size_t kMixSources = 2916;  // 6 bytes, 255 = free slot
    static constexpr std::size_t kMixRoutes = 2922;   // 6 slots x 16 outputs, route bytes

    static constexpr std::size_t kCrossOverSize = 6;
    static constexpr std::size_t kUnusedSize = 4;
    static constexpr std::size_t kSizeVersion1 = kMixSources;
    static constexpr std::size_t kSize = kMixRoutes + kMixSlotCount * kOutputCount;

    // Devices of protocol version 1 have no mixing slots.
    static bool hasMixing(int protocolVersion) { return protocolVersion != 1; }
    static std::size_t size(int protocolVersion) { return hasMixing(protocolVersion) ? kSize : kSizeVersion1; }

    // Appends the record of mode. Volumes and gains go out rounded to the nearest
    // 0.25 dB step (halves away from zero); route bytes carry no availability.
    static void encode(ByteWriter& writer, const ModeModel& mode, int modeNumber, int protocolVersion);

    // Reads one record into mode, field by field. At the first field that is
    // missing it stops with the reader's error and returns false; the fields read
    // before it stay stored. The record's mode number goes to modeNumber when it
    // was read (it stays as it was otherwise).
    static bool decode(ByteReader& reader, ModeModel& mode, int protocolVersion, int& modeNumber);

    // The nearest whole number of 0.25 dB steps to a value in 0.01 dB, halves away from zero.
    static int quarterDecibelSteps(int centibels);
};

} // namespace korvell
