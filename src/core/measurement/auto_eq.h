#pragma once

#include "core/measurement/auto_eq_options.h"
#include "core/measurement/auto_eq_result.h"
#include "core/measurement/sampled_response.h"

#include <vector>

namespace korvell {

// Proposes an output's EQ bands from a measurement: the bands that bring the
// predicted response (measurement × bands × the rest of the output's
// processing) closest to the target over the chosen range, in the
// least-squares sense, the target's overall level being the fit's own choice
// (AutoEqResult::levelDb). A greedy pass places one band at a time on the
// largest remaining deviation, Eigen's Levenberg–Marquardt refines all of
// them together (bounds kept by a smooth sine reparameterisation), then every
// band is rounded to the DSP's steps and the rounded set is checked and touched
// up step by step. The fit never proposes a value the DSP cannot hold, and
// its bands together never boost by more than the largest boost anywhere.
class AutoEq {
  public:
    struct Problem {
        const std::vector<double>* grid = nullptr; // frequencies in Hz
        SampledResponse measured;                  // on grid, already smoothed as chosen
        std::vector<double> target;                // dB on grid
        std::vector<double> fixedDb;               // the output's processing without its bands, dB on grid
        std::vector<double> currentBandsDb;        // the output's bands as they are, dB on grid
        AutoEqOptions options;
    };

    AutoEq() = delete;

    static AutoEqResult fit(const Problem& problem);
};

} // namespace korvell
