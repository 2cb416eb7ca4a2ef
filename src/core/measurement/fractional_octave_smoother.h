#pragma once

#include "core/measurement/sampled_response.h"

#include <array>
#include <vector>

namespace korvell {

// Fractional-octave smoothing of a sampled level curve: each point becomes the
// power average of the measured points within 1/N octave centred on it (half
// of it below, half above). Phases are left as they are: the summed response
// needs the real phase, not an average of it.
class FractionalOctaveSmoother {
  public:
    // The offered widths as N of 1/N octave; 0 is no smoothing.
    static constexpr std::array<int, 5> kFractions{0, 3, 6, 12, 24};

    FractionalOctaveSmoother() = delete;

    // fraction 0 returns the input; any other value must be positive.
    static SampledResponse smooth(const SampledResponse& response, const std::vector<double>& grid, int fraction);
};

} // namespace korvell
