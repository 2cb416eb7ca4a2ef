#pragma once

#include "core/rta/rta_settings.h"

#include <cstddef>
#include <deque>
#include <span>
#include <vector>

namespace korvell {

// Averages successive band powers (linear power, not dB) over time and holds
// the highest average each band has reached.
class BandAverager {
  public:
    // frameSeconds is the time between two spectra (the hop).
    BandAverager(std::size_t bands, RtaAveraging mode, double averagingSeconds, double frameSeconds);

    void add(std::span<const double> bandPower);
    // Starts the average and the held peaks afresh.
    void reset();
    void resetPeaks();

    const std::vector<double>& average() const { return average_; }
    const std::vector<double>& peaks() const { return peaks_; }
    std::size_t frames() const { return frames_; }

  private:
    RtaAveraging mode_;
    double alpha_;
    std::size_t window_;
    std::vector<double> average_;
    std::vector<double> peaks_;
    std::vector<double> sum_;
    std::deque<std::vector<double>> recent_;
    std::size_t frames_ = 0;
};

} // namespace korvell
