/*
 * Walks the grid and the measured frequencies side by side, so both must rise. Phases are
 * unwrapped over the whole measurement before any grid point is looked up, and the sampled phases
 * stay unwrapped, so they may lie beyond ±180°.
 */
#include "core/measurement/measurement_resampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvell {

std::vector<double> MeasurementResampler::unwrapDegrees(const std::vector<double>& phases)
{
    std::vector<double> unwrapped(phases.size());
    double shift = 0.0;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        if (i > 0) {
            // shift carries over to all later points. For 170 then -170 the step is -340, which
            // rounds to -1 turn, so shift becomes 360 and the second phase 190.
            const double step = phases[i] + shift - unwrapped[i - 1];
            shift -= 360.0 * std::round(step / 360.0);
        }
        unwrapped[i] = phases[i] + shift;
    }
    return unwrapped;
}

SampledResponse MeasurementResampler::resample(const Measurement& measurement, const std::vector<double>& grid)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    SampledResponse sampled;
    sampled.levels.assign(grid.size(), kNaN);
    if (measurement.hasPhase())
        sampled.phases.assign(grid.size(), kNaN);
    const std::vector<double>& f = measurement.frequencies;
    // Must come before front() and back(), which need an element; the result is then all NaN.
    if (f.empty())
        return sampled;
    const std::vector<double> phases = unwrapDegrees(measurement.phases);

    std::size_t k = 0; // f[k] <= frequency < f[k + 1] for the current grid point
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double frequency = grid[i];
        if (frequency < f.front() || frequency > f.back())
            continue;
        // k stops below a frequency equal to f[k + 1]; t is then 1, which gives that point's own
        // level.
        while (k + 1 < f.size() && f[k + 1] < frequency)
            ++k;
        // A single measured point has no f[k + 1], so it must be handled before the interpolation.
        if (k + 1 >= f.size() || frequency == f[k]) {
            const std::size_t at = frequency == f[k] ? k : f.size() - 1;
            sampled.levels[i] = measurement.levels[at];
            if (measurement.hasPhase())
                sampled.phases[i] = phases[at];
            continue;
        }
        // Differences of logarithms: the ratio of far-apart frequencies overflows.
        const double span = std::log(f[k + 1]) - std::log(f[k]);
        // With 80 dB at 100 Hz and 92 dB at 400 Hz, 200 Hz gives t = 0.5 and 86 dB. The test on
        // span avoids dividing by zero when two close frequencies have the same logarithm.
        const double t = span > 0.0 ? (std::log(frequency) - std::log(f[k])) / span : 0.0;
        sampled.levels[i] = measurement.levels[k] + t * (measurement.levels[k + 1] - measurement.levels[k]);
        if (measurement.hasPhase())
            sampled.phases[i] = phases[k] + t * (phases[k + 1] - phases[k]);
    }
    return sampled;
}

} // namespace korvell
