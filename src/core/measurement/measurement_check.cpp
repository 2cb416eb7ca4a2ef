/*
 * Tests a measurement's lengths first and its values second, and returns the first reason found.
 */
#include "core/measurement/measurement_check.h"

#include "core/measurement/measurement_parser.h"

#include <cmath>

namespace korvell {

std::optional<std::string> MeasurementCheck::problem(const Measurement& measurement)
{
    // The lengths must agree before the loop, which indexes levels by the number of frequencies.
    if (measurement.size() < static_cast<std::size_t>(MeasurementParser::kMinimumPoints) ||
        measurement.levels.size() != measurement.size() ||
        (measurement.hasPhase() && measurement.phases.size() != measurement.size()))
        return "a measurement needs at least " + std::to_string(MeasurementParser::kMinimumPoints) + " points";
    for (std::size_t i = 0; i < measurement.size(); ++i) {
        // isfinite is needed because a NaN passes both comparisons. Equal neighbours, such as 100
        // Hz twice, are refused too.
        if (!std::isfinite(measurement.frequencies[i]) || !std::isfinite(measurement.levels[i]) ||
            measurement.frequencies[i] <= 0.0 || (i > 0 && measurement.frequencies[i] <= measurement.frequencies[i - 1]))
            return std::string("the measurement's frequencies must rise and its levels be numbers");
    }
    return std::nullopt;
}

} // namespace korvell
