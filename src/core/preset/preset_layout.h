#pragma once

#include "core/store/limits.h"

#include <cstddef>
#include <string_view>

// Byte layout of ".tuner" preset files (docs/preset-format.md). Big-endian
// numbers; offsets in bytes. Version 6 is written; versions 5 and 6 are read.
namespace korvell::preset_layout {

// File header.
inline constexpr std::string_view kMagic = "TUNER";
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kVersionOffset = 5;
inline constexpr std::size_t kValidNumbersOffset = 6; // eqValidNumbers, one byte per output
inline constexpr std::size_t kBlocksOffset = 22;      // six mode blocks follow

// Mode block, offsets from the block's start. Identical in both versions up to
// the digital routes.
inline constexpr std::size_t kBlockIndex = 0; // byte: the mode 0…5 this block fills
inline constexpr std::size_t kVolumes = 1;    // 16 × signed 16-bit
inline constexpr std::size_t kDelays = 33;    // 16 × 16-bit
inline constexpr std::size_t kPhases = 65;    // 16 × byte
inline constexpr std::size_t kBandMasks = 81; // 16 × 40-bit mask, bit b = valid of band b
inline constexpr std::size_t kBandMaskSize = 5;
inline constexpr std::size_t kFilters = 161; // 16 × filter record
inline constexpr std::size_t kFilterSize = 6;
inline constexpr std::size_t kFilterHighFrequency = 0; // 16-bit
inline constexpr std::size_t kFilterHighSlope = 2;     // signed byte
inline constexpr std::size_t kFilterLowFrequency = 3;  // 16-bit
inline constexpr std::size_t kFilterLowSlope = 5;      // signed byte
inline constexpr std::size_t kEqualizers = 257;        // 16 × EQ record
inline constexpr std::size_t kEqualizerSize = 180;
inline constexpr std::size_t kEqGains = 0;         // 36 × signed 16-bit
inline constexpr std::size_t kEqQValues = 72;      // 36 × byte
inline constexpr std::size_t kEqFrequencies = 108; // 36 × 16-bit
inline constexpr std::size_t kReserved = 3137;     // 4 × byte
inline constexpr std::size_t kMasterVolume = 3141; // signed byte
inline constexpr std::size_t kPadding = 3142;      // 4 zero bytes, skipped when read
inline constexpr std::size_t kPaddingSize = 4;
inline constexpr std::size_t kHighRoute = 3146;  // 16 inputs × 16 route bytes, input-major
inline constexpr std::size_t kLowRoute = 3402;   // 4 × 16 route bytes
inline constexpr std::size_t kDigitRoute = 3466; // 2 × 16 route bytes

// Route byte: bits 0…6 the percentage, bit 7 the input's phase.
inline constexpr int kRoutePercentMask = 0x7F;
inline constexpr int kRoutePhaseBit = 0x80;

// Noise flags byte: bit n = isOn of gate n, bit 3 + n = its standby.
inline constexpr int kNoiseStandbyShift = 3;

// The part of the block that differs between the versions.
struct BlockLayout {
    int version;
    std::size_t size;
    bool hasMix;              // mixSources and mixRoute present
    std::size_t mixSources;   // 6 × byte
    std::size_t noiseFlags;   // byte
    std::size_t noiseValues;  // 3 × (value, time), signed bytes
    std::size_t frequencyMix; // 3 × signed byte
    std::size_t mixRoute;     // 6 slots × 16 route bytes
};

inline constexpr BlockLayout kVersion6{6, 3610, true, 3498, 3504, 3505, 3511, 3514};
inline constexpr BlockLayout kVersion5{5, 3508, false, 0, 3498, 3499, 3505, 0};

// File tail after the six blocks, offsets from its start.
inline constexpr std::size_t kTailSource = 0;         // byte
inline constexpr std::size_t kTailBluetoothSlave = 1; // byte, non-zero = true
inline constexpr std::size_t kTailSavedModes = 2;     // byte
inline constexpr std::size_t kTailInputNames = 3;     // 16 name fields
inline constexpr std::size_t kTailOutputNames = 163;  // 16 name fields
inline constexpr std::size_t kTailSize = 323;
// Name field: UTF-8, zero-padded; a longer name is cut at a character boundary.
inline constexpr std::size_t kNameFieldSize = 10;

constexpr std::size_t blockOffset(const BlockLayout& layout, int block)
{
    return kBlocksOffset + layout.size * static_cast<std::size_t>(block);
}
constexpr std::size_t tailOffset(const BlockLayout& layout)
{
    return blockOffset(layout, kModeCount);
}
constexpr std::size_t fileSize(const BlockLayout& layout)
{
    return tailOffset(layout) + kTailSize;
}

// Layout of a known version, or nullptr.
constexpr const BlockLayout* layoutOf(int version)
{
    return version == 6 ? &kVersion6 : version == 5 ? &kVersion5 : nullptr;
}

static_assert(kEqFrequencies + 2 * kBandCount == kEqualizerSize);
static_assert(kEqualizers + kOutputCount * kEqualizerSize == kReserved);
static_assert(kHighRoute + kHighInputCount * kOutputCount == kLowRoute);
static_assert(kDigitRoute + kDigitInputCount * kOutputCount == kVersion6.mixSources);
static_assert(kVersion6.mixRoute + kMixSlotCount * kOutputCount == kVersion6.size);
static_assert(kVersion5.frequencyMix + 3 == kVersion5.size);
static_assert(kTailOutputNames + kOutputCount * kNameFieldSize == kTailSize);
static_assert(tailOffset(kVersion6) == 21682 && fileSize(kVersion6) == 22005);
static_assert(tailOffset(kVersion5) == 21070 && fileSize(kVersion5) == 21393);

} // namespace korvell::preset_layout
