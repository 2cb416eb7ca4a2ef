/*
 * Runs samples through spectrum, band mapping and averaging, and converts to decibels only when a
 * reading is asked for. Pushing samples drives the whole chain: each finished block comes back
 * through the callback and goes on to the averager before push returns. Averages stay in linear
 * power, and calibration and scaling are kept apart as per-band offsets. A new calibration
 * therefore changes the next reading without restarting the average.
 */
#include "core/rta/real_time_analyzer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korvell {
namespace {

// Hands its argument back so that it can sit in the initialiser list and throw before any other
// member is built from bad settings.
const RtaSettings& checked(const RtaSettings& settings)
{
    if (const std::string problem = settings.problem(); !problem.empty())
        throw std::invalid_argument(problem);
    return settings;
}

// A size of 4096 with overlap 0.75 gives 1024 new samples per block; the lower limit of 1 covers
// an overlap so close to 1 that the product rounds to zero.
int hopOf(const RtaSettings& s)
{
    return std::max(1, static_cast<int>(std::lround(s.fftSize * (1.0 - s.overlap))));
}

} // namespace

// Members are built in declaration order: settings_ and bands_ must stay ahead of the members that
// are sized or made from them.
RealTimeAnalyzer::RealTimeAnalyzer(const RtaSettings& settings)
    : settings_(checked(settings)), bands_(settings.bandsPerOctave),
      mapper_(bands_, settings.fftSize, settings.sampleRate),
      averager_(bands_.size(), settings.averaging, settings.averagingSeconds,
                static_cast<double>(hopOf(settings)) / settings.sampleRate),
      spectrum_(makeSpectrum()),
      bandPower_(bands_.size(), 0.0)
{
    updateCorrections();
}

void RealTimeAnalyzer::applySettings(const RtaSettings& settings)
{
    // Checked before anything is assigned, so settings that are refused leave the running analyser
    // as it was.
    checked(settings);
    settings_ = settings;
    // The bands come first because the mapper, the averager and the offsets all take their size
    // from them.
    bands_ = FractionalOctaveBands(settings.bandsPerOctave);
    mapper_ = BandPowerMapper(bands_, settings.fftSize, settings.sampleRate);
    averager_ = BandAverager(bands_.size(), settings.averaging, settings.averagingSeconds,
                             static_cast<double>(hopOf(settings)) / settings.sampleRate);
    spectrum_ = makeSpectrum();
    bandPower_.assign(bands_.size(), 0.0);
    updateCorrections();
}

std::unique_ptr<PowerSpectrum> RealTimeAnalyzer::makeSpectrum()
{
    // The callback holds this object's address, which is why the analyser must stay where it was
    // built.
    return std::make_unique<PowerSpectrum>(settings_.fftSize, hopOf(settings_),
                                           [this](std::span<const double> power) { onSpectrum(power); });
}

void RealTimeAnalyzer::setCalibration(MicrophoneCalibration calibration)
{
    calibration_ = std::move(calibration);
    updateCorrections();
}

void RealTimeAnalyzer::updateCorrections()
{
    offsets_.assign(bands_.size(), 0.0);
    for (std::size_t band = 0; band < bands_.size(); ++band) {
        double offset = -calibration_.correctionAt(bands_.centres()[band]);
        // Dividing by the band's width in hertz turns band power into a density: a band 100 Hz
        // wide reads 20 dB lower. Left out for the pink reference, where bands of equal width in
        // octaves already read level.
        if (!settings_.pinkReference)
            offset -= 10.0 * std::log10(bands_.upperEdge(band) - bands_.lowerEdge(band));
        offsets_[band] = offset;
    }
}

void RealTimeAnalyzer::push(std::span<const float> samples)
{
    spectrum_->push(samples);
}

void RealTimeAnalyzer::reset()
{
    // Both are cleared, or the first block of the new average would still contain samples from
    // before the reset.
    spectrum_->reset();
    averager_.reset();
}

void RealTimeAnalyzer::onSpectrum(std::span<const double> power)
{
    mapper_.map(power, bandPower_);
    averager_.add(bandPower_);
}

// A full-scale sine has power 0.5, doubled to 1, and reads 0 dB before the offset; the floor of
// 1e-20 reads -200 dB.
double RealTimeAnalyzer::toDecibels(std::size_t band, double power) const
{
    // A sine of amplitude A has a mean square of A²/2: twice the power reads
    // as 20·log10(A). Silence stays finite so a display can draw it.
    return 10.0 * std::log10(std::max(2.0 * power, 1e-20)) + offsets_[band];
}

RtaReading RealTimeAnalyzer::reading() const
{
    RtaReading reading;
    reading.frames = averager_.frames();
    // Until a first block is complete there is nothing to show, so callers should look at frames
    // before using the bands.
    if (reading.frames == 0)
        return reading;
    reading.centres = bands_.centres();
    reading.levels.resize(bands_.size());
    reading.peaks.resize(bands_.size());
    for (std::size_t band = 0; band < bands_.size(); ++band) {
        reading.levels[band] = toDecibels(band, averager_.average()[band]);
        reading.peaks[band] = toDecibels(band, averager_.peaks()[band]);
    }
    return reading;
}

} // namespace korvell
