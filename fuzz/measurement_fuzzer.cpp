// Feeds arbitrary text to the measurement reader. An accepted file must hold
// enough points at rising, positive, finite frequencies with finite levels
// within the reader's bounds (and a phase for every point or none); resampled
// onto the curve's grid it must give finite levels wherever it was measured. A
// refused one must say why and carry nothing.

#include "core/measurement/curve_grid.h"
#include "core/measurement/measurement_parser.h"
#include "core/measurement/measurement_resampler.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace korvell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MeasurementParseResult read = MeasurementParser::parse(text);
    if (!read) {
        if (read.error.empty() || read.line < 0 || read.measurement.size() != 0 || read.measurement.hasPhase())
            __builtin_trap();
        return 0;
    }
    const Measurement& m = read.measurement;
    if (m.size() < static_cast<std::size_t>(MeasurementParser::kMinimumPoints) || m.levels.size() != m.size() ||
        (m.hasPhase() && m.phases.size() != m.size()))
        __builtin_trap();
    for (std::size_t i = 0; i < m.size(); ++i) {
        const double f = m.frequencies[i];
        if (!std::isfinite(f) || f <= 0.0 || !std::isfinite(m.levels[i]) || std::abs(m.levels[i]) > 500.0)
            __builtin_trap();
        if (i > 0 && f <= m.frequencies[i - 1])
            __builtin_trap();
        if (m.hasPhase() && !std::isfinite(m.phases[i]))
            __builtin_trap();
    }
    const std::vector<double>& grid = CurveGrid::frequencies();
    const SampledResponse sampled = MeasurementResampler::resample(m, grid);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const bool inside = grid[i] >= m.frequencies.front() && grid[i] <= m.frequencies.back();
        if (inside && !std::isfinite(sampled.levels[i]))
            __builtin_trap();
        if (inside && m.hasPhase() && !std::isfinite(sampled.phases[i]))
            __builtin_trap();
    }
    return 0;
}
