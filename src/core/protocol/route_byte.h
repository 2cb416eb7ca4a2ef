#pragma once

#include "core/store/input_model.h"

#include <algorithm>
#include <cstdint>

namespace korvell {

// One input's share of one output: bits 0..6 the percentage 0..100, bit 7 the
// input's phase. From the DSP, 255 marks an input that the device does not have.
class RouteByte {
public:
    static constexpr std::uint8_t kUnavailable = 0xFF;
    static constexpr std::uint8_t kPhaseBit = 0x80;
    static constexpr std::uint8_t kPercentBits = 0x7F;
    static constexpr int kMaxPercent = 100;

    // A share outside 0..100 is sent as the nearest of the two, never spilling into the phase bit.
    static std::uint8_t encode(int percent, int phase)
    {
        return static_cast<std::uint8_t>((phase != 0 ? kPhaseBit : 0) + std::clamp(percent, 0, kMaxPercent));
    }

    // Stores the byte's percentage into route and the availability and phase into input.
    static void decode(std::uint8_t byte, int& route, InputModel& input)
    {
        const bool unavailable = byte == kUnavailable;
        route = unavailable ? 0 : (byte & kPercentBits);
        input.disabled = unavailable ? 1 : 0;
        input.phase = (!unavailable && (byte & kPhaseBit)) ? 1 : 0;
    }
};

} // namespace korvell
