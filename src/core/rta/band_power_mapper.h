#pragma once

#include "core/rta/fractional_octave_bands.h"

#include <cstddef>
#include <span>
#include <vector>

namespace korvell {

// Sums an FFT's power spectrum into fractional-octave bands. Each bin stands
// for the stretch of a bin width around its frequency and adds to a band the
// share of that stretch lying inside it, so bands narrower than a bin (the low
// 1/24-octave bands) still get their share of power and none is counted twice.
class BandPowerMapper {
  public:
    BandPowerMapper(const FractionalOctaveBands& bands, int fftSize, int sampleRate);

    std::size_t size() const { return first_.size(); }
    // power holds fftSize/2 + 1 bins; bandPower receives size() values.
    void map(std::span<const double> power, std::span<double> bandPower) const;

  private:
    std::vector<std::size_t> first_;
    std::vector<std::size_t> offset_;
    std::vector<double> weights_;
};

} // namespace korvell
