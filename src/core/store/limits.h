#pragma once

// Sizes of the DSP's parameter set.
namespace korvell {

inline constexpr int kOutputCount = 16;
inline constexpr int kBandCount = 36;
inline constexpr int kModeCount = 6;
inline constexpr int kHighInputCount = 16;
inline constexpr int kLowInputCount = 4;
inline constexpr int kDigitInputCount = 2;
inline constexpr int kMixSlotCount = 6;
inline constexpr int kNoiseCount = 3;
inline constexpr int kMaskCount = 8;
inline constexpr int kReserveButtonCount = 3;
// Free mixing slot in mixSources.
inline constexpr int kMixSlotFree = 255;

} // namespace korvell
