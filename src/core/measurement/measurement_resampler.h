#pragma once

#include "core/measurement/measurement.h"
#include "core/measurement/sampled_response.h"

#include <vector>

namespace korvell {

// Puts a measurement onto a frequency grid by linear interpolation over log
// frequency; phases are unwrapped first so that interpolation never crosses a
// ±180° jump. Grid points outside the measured range are NaN.
class MeasurementResampler {
  public:
    MeasurementResampler() = delete;

    static SampledResponse resample(const Measurement& measurement, const std::vector<double>& grid);
    // Phases in degrees with every jump of more than 180° between neighbours removed.
    static std::vector<double> unwrapDegrees(const std::vector<double>& phases);
};

} // namespace korvell
