#pragma once

#include "core/store/limits.h"
#include "core/store/noise_model.h"

#include <array>
#include <cstdint>

namespace korvell {

// The flags byte of the three noise gates: bit e is the on-state of gate e,
// bit 3 + e its standby switch; bits 6 and 7 are 0.
class NoiseFlags {
public:
    static constexpr int kStandbyShift = 3;

    static std::uint8_t of(const std::array<NoiseModel, kNoiseCount>& noises)
    {
        int flags = 0;
        for (int e = 0; e < kNoiseCount; ++e) {
            if (noises[e].isOn != 0)
                flags |= 1 << e;
            if (noises[e].standby)
                flags |= 1 << (kStandbyShift + e);
        }
        return static_cast<std::uint8_t>(flags);
    }

    static void apply(std::uint8_t flags, std::array<NoiseModel, kNoiseCount>& noises)
    {
        for (int e = 0; e < kNoiseCount; ++e) {
            noises[e].isOn = (flags >> e) & 1;
            noises[e].standby = ((flags >> (kStandbyShift + e)) & 1) != 0;
        }
    }
};

} // namespace korvell
