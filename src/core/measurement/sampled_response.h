#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace korvell {

// A response sampled on a frequency grid (normally CurveGrid): levels in dB
// and, when known, phases in degrees. A point that was not measured holds NaN
// and is not drawn or fitted.
struct SampledResponse {
    std::vector<double> levels;
    std::vector<double> phases; // empty, or one per level

    std::size_t size() const { return levels.size(); }
    bool hasPhase() const { return !phases.empty(); }
    bool measured(std::size_t i) const { return !std::isnan(levels[i]); }
};

} // namespace korvell
