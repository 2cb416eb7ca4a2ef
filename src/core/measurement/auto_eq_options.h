#pragma once

#include "core/measurement/dsp_band_limits.h"

#include <optional>

namespace korvell {

// What the installer chooses for a fit: the frequency range (limited to the
// measurement by the fit), how many bands it may use, the largest boost
// (0 dB: cuts only; at most +6 dB) and the Q range (within the DSP's).
struct AutoEqOptions {
    static constexpr int kMaxBands = 36;
    static constexpr double kMaxBoostLimit = 6.0;
    static constexpr double kMaxLevelDropLimit = 24.0;

    double lowHz = 20.0;
    double highHz = 20000.0;
    int bands = kMaxBands;
    double maxBoostDb = 0.0;
    double minQ = DspBandLimits::kMinQ;
    double maxQ = DspBandLimits::kMaxQ;
    // Whether the bands together, not just each band, stay within the largest
    // boost at every frequency. Always so in the console and the tool; off
    // only to judge the optimiser alone.
    bool limitSummedBoost = true;
    // How far (dB, 0 … 24) the fit may lower the level below the response's
    // median to meet dips: broad cuts bring the whole output down, quieter and
    // never louder, which fills dips at the cost of loudness and bands. Unset:
    // 0 cuts only (dips stay), the largest boost with boosts.
    std::optional<double> maxLevelDropDb;
};

} // namespace korvell
