/*
 * Adds an output's processing to a measurement in the logarithmic domain, where multiplying
 * responses becomes adding dB and degrees. Both functions throw unless there is one processing
 * value per measured point, and both work on a copy, leaving the measurement as it was.
 */
#include "core/measurement/predicted_response.h"

#include "core/measurement/measurement_resampler.h"

#include <cmath>
#include <stdexcept>

namespace korvell {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

SampledResponse PredictedResponse::predict(const SampledResponse& measured, const std::vector<Complex>& processing)
{
    if (processing.size() != measured.size())
        throw std::invalid_argument("prediction needs one processing value per measured point");
    SampledResponse predicted = measured;
    std::vector<double> processingPhase;
    if (measured.hasPhase()) {
        processingPhase.reserve(processing.size());
        for (const Complex& h : processing)
            processingPhase.push_back(std::arg(h) * kDegreesPerRadian);
        // std::arg() only answers within -180 … 180 degrees, so a long delay would add jumps of
        // 360. Unwrapping runs over the whole grid, before unmeasured points are skipped.
        processingPhase = MeasurementResampler::unwrapDegrees(processingPhase);
    }
    for (std::size_t i = 0; i < processing.size(); ++i) {
        if (!measured.measured(i))
            continue;
        // A magnitude of 0.5 adds about -6.02 dB; a magnitude of 0 gives minus infinity.
        predicted.levels[i] += 20.0 * std::log10(std::abs(processing[i]));
        if (measured.hasPhase())
            predicted.phases[i] += processingPhase[i];
    }
    return predicted;
}

SampledResponse PredictedResponse::predictLevels(const SampledResponse& measured,
                                                 const std::vector<double>& processingDb)
{
    if (processingDb.size() != measured.size())
        throw std::invalid_argument("prediction needs one processing value per measured point");
    // Only the levels are copied: phases stay empty, so hasPhase() is false for a result whose
    // phase shift is unknown.
    SampledResponse predicted;
    predicted.levels = measured.levels;
    for (std::size_t i = 0; i < processingDb.size(); ++i)
        if (measured.measured(i))
            predicted.levels[i] += processingDb[i];
    return predicted;
}

} // namespace korvell
