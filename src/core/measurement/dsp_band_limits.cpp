#include "core/measurement/dsp_band_limits.h"

#include "core/util/number_text.h"

#include <cmath>

namespace korvell {

namespace {

bool onStep(double value, double step)
{
    return std::abs(value / step - std::round(value / step)) < 1e-6;
}

// Rounded to a multiple of step. A value so large that every double near it is
// already whole stays as it is: dividing it by a step below 1 would overflow
// into an infinity, which no message could name.
double roundTo(double value, double step)
{
    constexpr double kAllWhole = 4503599627370496.0; // 2^52
    return std::abs(value) < kAllWhole ? std::round(value / step) * step : value;
}

// "+3.50" as the DSP shows gains; a huge value in the shortest form.
std::string gainText(double gain)
{
    return std::abs(gain) < 1e6 ? fixedText(gain, 2, true) : shortText(gain);
}

} // namespace

double DspBandLimits::roundGain(double gain)
{
    return roundTo(gain, kGainStep);
}

double DspBandLimits::roundFrequency(double frequency)
{
    return std::round(frequency);
}

double DspBandLimits::roundQ(double q)
{
    // Tenths as the store keeps them (Q × 10, rounded), and back to the nearest double.
    return std::abs(q) < 1e15 ? std::round(q * 10.0) / 10.0 : q;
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
        return "gain " + gainText(band.gain) + " dB is below -30 dB";
    if (band.gain > kMaxGain + 1e-9)
        return "gain " + gainText(band.gain) + " dB is above +10 dB";
    if (band.frequency < kMinFrequency)
        return "frequency " + shortText(band.frequency) + " Hz is below 20 Hz";
    if (band.frequency > kMaxFrequency)
        return "frequency " + shortText(band.frequency) + " Hz is above 20000 Hz";
    if (band.q < kMinQ - 1e-9)
        return "Q " + shortText(band.q) + " is below 0.1";
    if (band.q > kMaxQ + 1e-9)
        return "Q " + shortText(band.q) + " is above 10";
    if (!onStep(band.gain, kGainStep))
        return "gain " + shortText(band.gain) + " dB is not a multiple of 0.25 dB";
    if (!onStep(band.frequency, 1.0))
        return "frequency " + shortText(band.frequency) + " Hz is not a whole number";
    if (!onStep(band.q, kQStep))
        return "Q " + shortText(band.q) + " is not a multiple of 0.1";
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
