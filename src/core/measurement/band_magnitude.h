#pragma once

#include "core/measurement/band_setting.h"

#include <vector>

namespace korvell {

// The level in dB of one peaking band on a fixed frequency grid, the inner
// loop of the auto-EQ fit. It uses the peaking coefficients of the filter
// math and |H|² written as a polynomial in sin²(ω/2), which needs no complex
// arithmetic: the same numbers as the complex response, many times faster.
class BandMagnitude {
  public:
    explicit BandMagnitude(const std::vector<double>& frequencies);

    std::size_t size() const { return _phi.size(); }
    // levels[i] = 20·log10|H(f_i)| of the band; levels must have size() elements.
    void levels(const BandSetting& band, double* levels) const;

  private:
    std::vector<double> _phi; // sin²(ω/2) of every grid point
};

} // namespace korvell
