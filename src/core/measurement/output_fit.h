#pragma once

#include "core/measurement/auto_eq.h"
#include "core/measurement/band_setting.h"
#include "core/store/mode_model.h"

#include <vector>

namespace korvell {

// Ties the auto-EQ fit to one output of a working set: the problem from the
// output's crossovers, volume and bands as they are, and the store's record of
// proposed bands. Shared by the console's screens and the preset tool, so both
// fit and write exactly the same.
class OutputFit {
  public:
    OutputFit() = delete;

    // The fit problem for output of mode on the curve grid: measured (already
    // smoothed) and target are levels on that grid.
    static AutoEq::Problem problem(const ModeModel& mode, int output, const SampledResponse& measured,
                                   std::vector<double> target, const AutoEqOptions& options);
    // The output's 36 bands with bands in the first usable slots (each one
    // checked to fit the DSP) and every other usable slot cleared; slots that
    // are not usable are left as they are. False, and nothing changed, when a
    // band does not fit or there are more bands than usable slots.
    static bool store(ChannelBands& channel, const std::vector<BandSetting>& bands,
                      const std::vector<bool>& usable = {});
};

} // namespace korvell
