#include "core/measurement/curve_grid.h"

#include "core/curve/response_cache.h"

namespace korvell {

const std::vector<double>& CurveGrid::frequencies()
{
    // Taken from the curve itself, so the two can never drift apart.
    static const std::vector<double> grid = [] {
        std::vector<double> hz;
        hz.reserve(ResponseCache::frequencies().size());
        for (const Complex& f : ResponseCache::frequencies())
            hz.push_back(f.real());
        return hz;
    }();
    return grid;
}

} // namespace korvell
