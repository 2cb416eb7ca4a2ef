// Feeds arbitrary text to the target curve reader. An accepted target must
// give a finite level everywhere the fit or the screens ask (from far below
// to far above its points), within the range of its own points' levels, and
// its CSV must read back to the same levels; a refused one must say why and
// leave the target as it was.

#include "core/measurement/curve_grid.h"
#include "core/measurement/target_curve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace korvell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TargetCurve target = TargetCurve::house();
    const MeasurementParseResult read = TargetCurve::parseCsv(text, target);
    if (!read) {
        if (read.error.empty() || read.line < 0 || target.kind() != TargetCurve::Kind::House)
            __builtin_trap();
        return 0;
    }
    if (target.kind() != TargetCurve::Kind::User)
        __builtin_trap();
    const std::vector<double>& levels = read.measurement.levels;
    const auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
    for (double f = 1e-3; f < 1e7; f *= 1.1) {
        const double level = target.level(f);
        if (!std::isfinite(level) || level < *lowest - 1e-9 || level > *highest + 1e-9)
            __builtin_trap();
    }
    for (const double f : read.measurement.frequencies)
        if (!std::isfinite(target.level(f)))
            __builtin_trap();

    const std::vector<double>& grid = CurveGrid::frequencies();
    TargetCurve again;
    if (!TargetCurve::parseCsv(target.toCsv(grid), again))
        __builtin_trap(); // the console cannot read the target it wrote
    for (const double f : grid)
        if (std::abs(again.level(f) - target.level(f)) > 1e-9 * std::max(1.0, std::abs(target.level(f))))
            __builtin_trap();
    return 0;
}
