/*
 * Runs the one shared analyser from static functions. start prepares it for a source, feed pushes
 * samples and takes over a reading when a spectrum is complete, and capture averages such readings
 * into an output's measurement. Visible changes end in _changed. These functions take no lock
 * themselves, so callers must not run them at the same time.
 */
#include "ui/pages/rta/live_rta.h"

#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_library.h"

#include <algorithm>
#include <cmath>

namespace korvell {

void LiveRta::_changed()
{
    // Raised before notifying, so a listener that compares serials already sees the new one.
    ++instance()._serial;
    notify();
}

void LiveRta::start(const QString& sourceName, int sampleRate)
{
    LiveRta& rta = instance();
    RtaSettings settings = rta._analyzer.settings();
    settings.sampleRate = sampleRate;
    // A rate the settings cannot work with is replaced by the default rate, so the source still
    // starts. Captures are left alone here and in stop, so a series can continue across sources.
    if (!settings.problem().empty())
        settings.sampleRate = RtaSettings{}.sampleRate;
    rta._analyzer.applySettings(settings);
    rta._reading = {};
    rta._running = true;
    rta._sourceName = sourceName;
    rta._problem.clear();
    rta._peakDb = -120.0;
    rta._clipped = false;
    rta._samplesSinceClip = -1;
    _changed();
}

void LiveRta::stop()
{
    LiveRta& rta = instance();
    if (!rta._running && rta._reading.empty())
        return;
    rta._running = false;
    rta._reading = {};
    rta._analyzer.reset();
    _changed();
}

void LiveRta::feed(std::span<const float> samples)
{
    LiveRta& rta = instance();
    if (!rta._running || samples.empty())
        return;
    float peak = 0.0f;
    for (float s : samples)
        if (std::isfinite(s))
            peak = std::max(peak, std::abs(s));
    // The floor of 1e-6 keeps silence away from log10(0) and gives -120 dB, the value start sets;
    // a peak of 0.5 gives about -6 dB. NaN and infinite samples were skipped above.
    rta._peakDb = 20.0 * std::log10(std::max(peak, 1e-6f));
    // -1 means no clip since start; otherwise this counts the samples in the blocks after the last
    // clipped one. At 48000 Hz the hold is 24000 samples, so with blocks of 4800 the warning lasts
    // through four clean blocks and goes out with the fifth.
    if (peak >= kClipLevel)
        rta._samplesSinceClip = 0;
    else if (rta._samplesSinceClip >= 0)
        rta._samplesSinceClip += static_cast<long long>(samples.size());
    const int holdSamples = rta._analyzer.settings().sampleRate / 2;
    const bool wasClipped = rta._clipped;
    rta._clipped = rta._samplesSinceClip >= 0 && rta._samplesSinceClip < holdSamples;

    const std::size_t before = rta._analyzer.frames();
    rta._analyzer.push(samples);
    // A clip is shown at once, not only with the next spectrum.
    if (rta._analyzer.frames() == before) {
        if (rta._clipped != wasClipped)
            _changed();
        return;
    }
    rta._reading = rta._analyzer.reading();
    _changed();
}

bool LiveRta::applySettings(const RtaSettings& wanted)
{
    LiveRta& rta = instance();
    RtaSettings settings = wanted;
    // Set before the check and the comparison, so the caller's rate plays no part in either. Equal
    // settings return early and keep the reading on screen.
    settings.sampleRate = rta._analyzer.settings().sampleRate;
    if (!settings.problem().empty())
        return false;
    if (settings == rta._analyzer.settings())
        return true;
    rta._analyzer.applySettings(settings);
    rta._reading = {};
    _changed();
    return true;
}

void LiveRta::setCalibration(MicrophoneCalibration calibration, const QString& name)
{
    LiveRta& rta = instance();
    rta._analyzer.setCalibration(std::move(calibration));
    rta._calibrationName = name;
    // A reading on show is recomputed with the new calibration; an empty one stays empty, so a
    // stopped analyser shows nothing.
    if (!rta._reading.empty())
        rta._reading = rta._analyzer.reading();
    _changed();
}

void LiveRta::resetPeaks()
{
    LiveRta& rta = instance();
    rta._analyzer.resetPeaks();
    _changed();
}

void LiveRta::setProblem(const QString& problem)
{
    instance()._problem = problem;
    _changed();
}

std::optional<QString> LiveRta::capture(int output)
{
    LiveRta& rta = instance();
    const RtaReading& reading = rta._reading;
    if (reading.empty())
        return bilingual("The analyser has nothing to capture yet.", "分析仪尚无可捕获的数据。");
    if (output != rta._captureOutput || reading.centres != rta._captureCentres)
        rta._captures.clear();
    std::vector<double> power(reading.levels.size());
    // Levels are averaged as power, not in dB: 60 and 70 dB become 1e6 and 1e7, whose mean of
    // 5.5e6 is 67.4 dB rather than 65.
    for (std::size_t i = 0; i < power.size(); ++i)
        power[i] = std::pow(10.0, reading.levels[i] / 10.0);
    rta._captures.push_back(std::move(power));
    rta._captureCentres = reading.centres;
    rta._captureOutput = output;

    // Seat positions are averaged in power, as the analyser averages in time.
    Measurement averaged;
    averaged.frequencies = reading.centres;
    averaged.levels.assign(reading.centres.size(), 0.0);
    for (const auto& captured : rta._captures)
        for (std::size_t i = 0; i < captured.size(); ++i)
            averaged.levels[i] += captured[i];
    // The floor of 1e-20 limits the result to -200 dB and avoids the logarithm of zero.
    for (double& level : averaged.levels)
        level = 10.0 * std::log10(std::max(level / static_cast<double>(rta._captures.size()), 1e-20));
    const int count = static_cast<int>(rta._captures.size());
    const QString name = count == 1 ? bilingual("RTA capture", "RTA 捕获")
                                    : bilingual("RTA, %1 captures averaged", "RTA，%1 次捕获平均").arg(count);
    if (auto refused = MeasurementLibrary::store(output, name, std::move(averaged))) {
        // The refused capture is taken out again, so the count and later averages include only
        // captures that were stored.
        rta._captures.pop_back();
        return refused;
    }
    _changed();
    return std::nullopt;
}

void LiveRta::clearCaptures()
{
    LiveRta& rta = instance();
    rta._captures.clear();
    rta._captureOutput = -1;
    _changed();
}

} // namespace korvell
