/*
 * Averages levels as power rather than in dB, with a window that slides up the grid, so the grid
 * must rise for the window's lower edge to move forward only.
 */
#include "core/measurement/fractional_octave_smoother.h"

#include <cmath>
#include <stdexcept>

namespace korvell {

SampledResponse FractionalOctaveSmoother::smooth(const SampledResponse& response, const std::vector<double>& grid,
                                                 int fraction)
{
    if (fraction == 0)
        return response;
    if (fraction < 0 || grid.size() != response.size())
        throw std::invalid_argument("smoothing needs a positive fraction and one level per grid point");

    const std::size_t n = grid.size();
    std::vector<double> power(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        power[i] = response.measured(i) ? std::pow(10.0, response.levels[i] / 10.0) : 0.0;

    // Half the width as a ratio: for fraction 3 it is 2^(1/6), about 1.122, so 1000 Hz averages
    // 891 to 1122 Hz.
    const double halfWidth = std::pow(2.0, 0.5 / fraction);
    SampledResponse smoothed = response;
    std::size_t low = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (low < n && grid[low] < grid[i] / halfWidth)
            ++low;
        if (!response.measured(i))
            continue;
        double sum = 0.0;
        int points = 0;
        for (std::size_t k = low; k < n && grid[k] <= grid[i] * halfWidth; ++k) {
            if (response.measured(k)) {
                sum += power[k];
                ++points;
            }
        }
        // points is at least 1, because the measured point i lies in its own window. Levels of 0
        // and 10 dB average to (1 + 10) / 2 = 5.5, which is 7.4 dB.
        smoothed.levels[i] = 10.0 * std::log10(sum / points);
    }
    return smoothed;
}

} // namespace korvell
