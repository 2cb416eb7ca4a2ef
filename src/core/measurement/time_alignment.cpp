/*
 * Turns speaker distances into delay steps in two passes: the first validates every distance given
 * and finds the farthest, the second delays each nearer speaker by its lead over that one. The
 * second pass cannot start earlier, since any later output may be the farthest.
 */
#include "core/measurement/time_alignment.h"

#include "core/util/number_text.h"

#include <cmath>

namespace korvell {

namespace {

std::string outputLabel(int output)
{
    return std::to_string(output / 2 + 1) + (output % 2 == 0 ? "L" : "R");
}

} // namespace

TimeAlignment::Result TimeAlignment::delays(const Distances& distancesCm)
{
    Result result;
    std::optional<double> farthest;
    for (int o = 0; o < kOutputCount; ++o) {
        const std::optional<double>& d = distancesCm[o];
        if (!d)
            continue;
        if (!std::isfinite(*d) || *d < 0.0 || *d > kMaxDistanceCm) {
            result.error = "the distance of " + outputLabel(o) + " must be between 0 and 2000 cm";
            result.output = o;
            return result;
        }
        farthest = farthest ? std::max(*farthest, *d) : *d;
    }
    if (!farthest) {
        result.error = "enter the distance of at least one output";
        return result;
    }
    for (int o = 0; o < kOutputCount; ++o) {
        if (!distancesCm[o])
            continue;
        // With the farthest at 340 cm, a speaker at 306 cm leads by 34 cm, or 1 ms, which is 50
        // steps; the farthest itself gets 0.
        const double ms = (*farthest - *distancesCm[o]) / kCentimetresPerMs;
        const long steps = std::lround(ms / kStepMs);
        if (steps > kMaxSteps) {
            result.error = outputLabel(o) + " would need " + fixedText(ms, 2) +
                           " ms of delay; the DSP delays at most 20 ms (680 cm closer than the farthest speaker)";
            result.output = o;
            // Drops the steps already set for earlier outputs, so a failure never carries a
            // partial alignment.
            result.steps = {};
            return result;
        }
        result.steps[o] = static_cast<int>(steps);
    }
    result.ok = true;
    return result;
}

} // namespace korvell
