#include "core/measurement/dsp_band_limits.h"

#include <cmath>
#include <cstdio>

namespace korvell {

namespace {

std::string format(const char* pattern, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

bool onStep(double value, double step)
{
    return std::abs(value / step - std::round(value / step)) < 1e-6;
}

} // namespace

double DspBandLimits::roundGain(double gain)
{
    return std::round(gain / kGainStep) * kGainStep;
}

double DspBandLimits::roundFrequency(double frequency)
{
    return std::round(frequency);
}

double DspBandLimits::roundQ(double q)
{
    // Tenths as the store keeps them (Q × 10, rounded), and back to the nearest double.
    return std::round(q * 10.0) / 10.0;
}

BandSetting DspBandLimits::round(const BandSetting& band)
{
    return {roundFrequency(band.frequency), roundGain(band.gain), roundQ(band.q)};
}

bool DspBandLimits::fits(const BandSetting& band)
{
    return problem(band).empty();
}

std::string DspBandLimits::problem(const BandSetting& band)
{
    if (!std::isfinite(band.frequency) || !std::isfinite(band.gain) || !std::isfinite(band.q))
        return "a value is not a number";
    if (band.gain < kMinGain - 1e-9)
        return format("gain %+.2f dB is below -30 dB", band.gain);
    if (band.gain > kMaxGain + 1e-9)
        return format("gain %+.2f dB is above +10 dB", band.gain);
    if (band.frequency < kMinFrequency)
        return format("frequency %g Hz is below 20 Hz", band.frequency);
    if (band.frequency > kMaxFrequency)
        return format("frequency %g Hz is above 20000 Hz", band.frequency);
    if (band.q < kMinQ - 1e-9)
        return format("Q %g is below 0.1", band.q);
    if (band.q > kMaxQ + 1e-9)
        return format("Q %g is above 10", band.q);
    if (!onStep(band.gain, kGainStep))
        return format("gain %g dB is not a multiple of 0.25 dB", band.gain);
    if (!onStep(band.frequency, 1.0))
        return format("frequency %g Hz is not a whole number", band.frequency);
    if (!onStep(band.q, kQStep))
        return format("Q %g is not a multiple of 0.1", band.q);
    return {};
}

EqualizerModel DspBandLimits::toModel(const BandSetting& band)
{
    EqualizerModel model;
    model.gain = static_cast<int>(std::lround(band.gain * 100.0));
    model.frequency = static_cast<int>(std::lround(band.frequency));
    model.qValue = static_cast<int>(std::lround(band.q * 10.0));
    model.valid = model.gain != 0 ? 1 : 0;
    return model;
}

BandSetting DspBandLimits::fromModel(const EqualizerModel& model)
{
    return {static_cast<double>(model.frequency), model.gain / 100.0, model.qValue / 10.0};
}

} // namespace korvell
