#pragma once

#include "core/measurement/band_setting.h"
#include "core/store/equalizer_model.h"

#include <string>

namespace korvell {

// What one EQ band of the DSP can hold: gain in 0.25 dB steps within
// −30 … +10 dB, whole hertz within 20 … 20000 Hz, Q in 0.1 steps within
// 0.1 … 10. Anything proposed to the DSP (a fit, an imported filter list) is
// rounded with these and checked with fits().
class DspBandLimits {
  public:
    static constexpr double kMinGain = -30.0;
    static constexpr double kMaxGain = 10.0;
    static constexpr double kGainStep = 0.25;
    static constexpr int kMinFrequency = 20;
    static constexpr int kMaxFrequency = 20000;
    static constexpr double kMinQ = 0.1;
    static constexpr double kMaxQ = 10.0;
    static constexpr double kQStep = 0.1;

    DspBandLimits() = delete;

    // Nearest step (halves away from zero); values outside the range are not clamped.
    static double roundGain(double gain);
    static double roundFrequency(double frequency);
    static double roundQ(double q);
    // All three rounded to their steps.
    static BandSetting round(const BandSetting& band);

    // True when the band is on the DSP's steps and within its ranges.
    static bool fits(const BandSetting& band);
    // Why a band does not fit ("gain +12.00 dB is above +10 dB"), empty when it does.
    static std::string problem(const BandSetting& band);

    // The store's record of a fitting band (valid when its gain is not 0).
    static EqualizerModel toModel(const BandSetting& band);
    static BandSetting fromModel(const EqualizerModel& model);
};

} // namespace korvell
