#pragma once

#include "core/measurement/band_setting.h"

#include <string>
#include <vector>

namespace korvell {

// A proposed fit: bands on the DSP's steps (every one checked to fit), the RMS
// error in dB over the fitted range before (with the output's bands as they
// were) and after (with the proposed bands), and the predicted levels on the
// grid (NaN where not measured). Errors are measured after the best level
// offset, so they describe the shape, not the loudness.
struct AutoEqResult {
    bool ok = false;
    std::string error;
    std::vector<BandSetting> bands;
    double rmsBefore = 0.0;
    double rmsAfter = 0.0;
    double lowHz = 0.0;  // the range actually fitted
    double highHz = 0.0;
    std::vector<double> predicted;

    explicit operator bool() const { return ok; }
};

} // namespace korvell
