/*
 * Checks the rules a measurement must meet when it does not come from the parser, by starting from
 * a good one and damaging a single property at a time.
 */
#include "core/measurement/measurement_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace korvell {
namespace {

// Frequencies run 20, 40, 60 and so on at a flat 80 dB. Phases stay empty, which is allowed.
Measurement rising(int points)
{
    Measurement measurement;
    for (int i = 0; i < points; ++i) {
        measurement.frequencies.push_back(20.0 * (i + 1));
        measurement.levels.push_back(80.0);
    }
    return measurement;
}

TEST(MeasurementCheck, KeepsAMeasurementAFileCouldHold)
{
    EXPECT_FALSE(MeasurementCheck::problem(rising(10)));
    Measurement withPhase = rising(10);
    withPhase.phases.assign(10, -90.0);
    EXPECT_FALSE(MeasurementCheck::problem(withPhase));
}

TEST(MeasurementCheck, RefusesWhatNoFileCouldHold)
{
    // The same message covers lists of unequal length: ten frequencies with nine levels or three
    // phases are refused as too few points.
    const std::string tooFew = "a measurement needs at least 10 points";
    const std::string disorder = "the measurement's frequencies must rise and its levels be numbers";
    struct Case {
        const char* what;
        std::function<void(Measurement&)> damage;
        std::string problem;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An infinite last frequency still rises above the one before it, so the order check alone
    // would let it through.
    const Case cases[] = {
        {"nine points", [](Measurement& m) { m = rising(9); }, tooFew},
        {"a level missing", [](Measurement& m) { m.levels.pop_back(); }, tooFew},
        {"phases for some points", [](Measurement& m) { m.phases.assign(3, 0.0); }, tooFew},
        {"a frequency falls", [](Measurement& m) { m.frequencies[5] = m.frequencies[4] - 1.0; }, disorder},
        {"a frequency repeats", [](Measurement& m) { m.frequencies[5] = m.frequencies[4]; }, disorder},
        {"zero hertz", [](Measurement& m) { m.frequencies[0] = 0.0; }, disorder},
        {"a level not a number", [nan](Measurement& m) { m.levels[3] = nan; }, disorder},
        {"an infinite frequency", [](Measurement& m) { m.frequencies.back() = INFINITY; }, disorder},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from hiding the next.
        Measurement measurement = rising(10);
        c.damage(measurement);
        EXPECT_EQ(MeasurementCheck::problem(measurement), c.problem) << c.what;
    }
}

} // namespace
} // namespace korvell
