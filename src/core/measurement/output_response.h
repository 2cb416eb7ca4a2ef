#pragma once

#include "core/filters/complex_vector.h"
#include "core/measurement/band_setting.h"
#include "core/store/cross_over_model.h"
#include "core/store/mode_model.h"

#include <vector>

namespace korvell {

// The complex response of what the DSP does to one output on any frequency
// grid: its EQ bands, its crossovers, its volume, its polarity and its delay.
// Built on the filter math the EQ curve uses (peaking biquads and Butterworth
// crossovers at the curve sample rate). As on the drawn EQ curve, a crossover
// has the order of its real slope (−30 → 5 … −48 → 8), because a prediction
// of what the speaker will do must not flatter it.
class OutputResponse {
  public:
    OutputResponse() = delete;

    // Product of the peaking responses of the bands.
    static std::vector<Complex> bands(const std::vector<BandSetting>& bands, const std::vector<double>& frequencies);
    // Product of the high-pass and low-pass responses (slope 0 or not a DSP slope: flat).
    static std::vector<Complex> crossOver(const CrossOverModel& crossOver, const std::vector<double>& frequencies);
    // Bands × crossovers × volume × polarity × delay of output of mode.
    static std::vector<Complex> output(const ModeModel& mode, int output, const std::vector<double>& frequencies);
    // The bands the DSP applies: valid, with a gain other than 0.
    static std::vector<BandSetting> activeBands(const ChannelBands& bands);
    // Butterworth order of a crossover slope in dB/oct, 0 when off or not a DSP slope.
    static int crossOverOrder(int slope);
};

} // namespace korvell
