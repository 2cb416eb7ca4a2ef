/*
 * Smooths successive band power spectra, exponentially or as the mean of a sliding window, and
 * holds each band's highest average. Every spectrum given to add needs at least as many values as
 * the bands set at construction.
 */
#include "core/rta/band_averager.h"

#include <algorithm>
#include <cmath>

namespace korvell {

// Averaging over 1 s with 0.1 s frames gives an alpha of about 0.095 and a window of 10 frames.
BandAverager::BandAverager(std::size_t bands, RtaAveraging mode, double averagingSeconds, double frameSeconds)
    : mode_(mode), alpha_(1.0 - std::exp(-frameSeconds / averagingSeconds)),
      window_(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(averagingSeconds / frameSeconds)))),
      average_(bands, 0.0), peaks_(bands, 0.0), sum_(bands, 0.0)
{
}

void BandAverager::reset()
{
    std::fill(average_.begin(), average_.end(), 0.0);
    std::fill(sum_.begin(), sum_.end(), 0.0);
    recent_.clear();
    frames_ = 0;
    resetPeaks();
}

void BandAverager::resetPeaks()
{
    std::fill(peaks_.begin(), peaks_.end(), 0.0);
}

void BandAverager::add(std::span<const double> bandPower)
{
    const std::size_t n = average_.size();
    ++frames_;
    if (mode_ == RtaAveraging::Exponential) {
        // The first spectrum is taken whole so the reading does not rise from silence.
        const double a = frames_ == 1 ? 1.0 : alpha_;
        for (std::size_t i = 0; i < n; ++i)
            average_[i] += a * (bandPower[i] - average_[i]);
    } else {
        recent_.emplace_back(bandPower.begin(), bandPower.end());
        for (std::size_t i = 0; i < n; ++i)
            sum_[i] += bandPower[i];
        if (recent_.size() > window_) {
            for (std::size_t i = 0; i < n; ++i)
                sum_[i] -= recent_.front()[i];
            recent_.pop_front();
        }
        const double count = static_cast<double>(recent_.size());
        // Repeated adding and subtracting leaves rounding residue in the sum, which could turn a
        // silent band slightly negative.
        for (std::size_t i = 0; i < n; ++i)
            average_[i] = std::max(0.0, sum_[i] / count);
    }
    // Peaks follow the smoothed values, not the raw spectrum.
    for (std::size_t i = 0; i < n; ++i)
        peaks_[i] = std::max(peaks_[i], average_[i]);
}

} // namespace korvell
