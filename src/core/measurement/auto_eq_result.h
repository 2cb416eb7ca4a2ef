#pragma once

#include "core/measurement/band_setting.h"

#include <string>
#include <vector>

namespace korvell {

// A proposed fit: bands on the DSP's steps (every one checked to fit), the
// level the fit put the target at, the RMS error in dB over the fitted range
// before (with the output's bands as they were, at the level that suits them
// best) and after (with the proposed bands, against the target at the fit's
// level), and the predicted levels on the grid (NaN where not measured).
// Where the fit succeeded the prediction lies on target + levelDb.
struct AutoEqResult {
    bool ok = false;
    std::string error;
    std::vector<BandSetting> bands;
    double rmsBefore = 0.0;
    double rmsAfter = 0.0;
    // What the fit added to the target it was given, in dB: the overall level
    // is a free choice of the fit, not something for the bands to chase.
    double levelDb = 0.0;
    double lowHz = 0.0;  // the range actually fitted
    double highHz = 0.0;
    std::vector<double> predicted;

    explicit operator bool() const { return ok; }
};

} // namespace korvell
