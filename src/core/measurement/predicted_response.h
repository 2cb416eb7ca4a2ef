#pragma once

#include "core/filters/complex_vector.h"
#include "core/measurement/sampled_response.h"

#include <vector>

namespace korvell {

// What a measured speaker will do once the DSP's processing is applied: the
// measurement (on a grid) times the output's complex response on the same grid.
class PredictedResponse {
  public:
    PredictedResponse() = delete;

    // Levels add the processing's dB; phases (when measured) add its phase.
    // Unmeasured points stay NaN.
    static SampledResponse predict(const SampledResponse& measured, const std::vector<Complex>& processing);
    // The same from the processing's level in dB alone (no phase), as the EQ
    // curve holds it during a drag.
    static SampledResponse predictLevels(const SampledResponse& measured, const std::vector<double>& processingDb);
};

} // namespace korvell
