/*
 * Adds the processed sound of several outputs as complex pressures, so that phase decides whether
 * they reinforce or cancel. sum() first checks every contributor and stops at the first unusable
 * one, then adds them up grid point by grid point; describe() turns the error and output it
 * recorded into a message.
 */
#include "core/measurement/summed_response.h"

#include "core/measurement/measurement_resampler.h"

#include <cmath>
#include <limits>

namespace korvell {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

std::string outputLabel(int output)
{
    // Outputs pair up as left and right: 0 is "1L", 1 is "1R", 2 is "2L".
    return std::to_string(output / 2 + 1) + (output % 2 == 0 ? "L" : "R");
}

} // namespace

SummedResponse::Result SummedResponse::sum(const std::vector<SumContributor>& contributors)
{
    Result result;
    if (contributors.empty()) {
        result.error = Error::NoContributors;
        return result;
    }
    // The first contributor sets the expected size. If it has no measurement, n is 0 here and the
    // loop below reports MissingPhase for it.
    const std::size_t n = contributors.front().measured ? contributors.front().measured->size() : 0;
    for (const SumContributor& c : contributors) {
        if (!c.measured || !c.measured->hasPhase()) {
            result.error = Error::MissingPhase;
            result.output = c.output;
            return result;
        }
        // The phases are compared as well, because the summing loop reads all three arrays with
        // the same index.
        if (c.measured->size() != n || c.processing.size() != n || c.measured->phases.size() != n) {
            result.error = Error::SizeMismatch;
            result.output = c.output;
            return result;
        }
    }

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Every point starts as NaN, so one that is skipped below reads as unmeasured.
    std::vector<double> phases(n, kNaN);
    result.sum.levels.assign(n, kNaN);
    for (std::size_t i = 0; i < n; ++i) {
        Complex total(0.0, 0.0);
        bool known = true;
        for (const SumContributor& c : contributors) {
            const SampledResponse& m = *c.measured;
            // One missing contributor makes the whole point unknown: a sum of the others would
            // look like a real level.
            if (!m.measured(i) || std::isnan(m.phases[i])) {
                known = false;
                break;
            }
            // dB and degrees become a pressure with amplitude and angle. Two equal contributors at
            // 0 dB add to 2, about 6.02 dB, when in phase, and cancel when 180 degrees apart.
            total += std::polar(std::pow(10.0, m.levels[i] / 20.0), m.phases[i] / kDegreesPerRadian) * c.processing[i];
        }
        if (!known)
            continue;
        // Full cancellation has no level; -300 dB stands for it and stays drawable.
        result.sum.levels[i] = std::abs(total) > 0.0 ? 20.0 * std::log10(std::abs(total)) : -300.0;
        // The summed phase is left wrapped, within -180 … 180 degrees.
        phases[i] = std::arg(total) * kDegreesPerRadian;
    }
    result.sum.phases = std::move(phases);
    return result;
}

std::string SummedResponse::describe(const Result& result)
{
    switch (result.error) {
    case Error::None:
        return {};
    case Error::NoContributors:
        return "choose at least one output to sum";
    case Error::MissingPhase:
        return "the measurement of " + outputLabel(result.output) +
               " has no phase; only measurements with phase can be summed";
    case Error::SizeMismatch:
        return "the measurement of " + outputLabel(result.output) + " is not on the curve's grid";
    }
    return {};
}

} // namespace korvell
