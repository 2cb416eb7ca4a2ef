#pragma once

#include "core/rta/real_time_analyzer.h"
#include "core/util/state_notifier.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace korvell {

// The analyser the console shows: whichever source runs (a microphone or a
// test signal) feeds it samples, and every new spectrum notifies, so the EQ
// page's RTA line follows the sound (about 23 times a second with the default
// settings). It also keeps the input's level and a clip warning, and the
// captures of the current series, which are averaged into the output's
// measurement.
class LiveRta : public StateNotifier<LiveRta> {
    friend class StateNotifier<LiveRta>;

public:
    // A sample this close to full scale counts as clipped.
    static constexpr float kClipLevel = 0.999f;

    const RealTimeAnalyzer& analyzer() const { return _analyzer; }
    const RtaReading& reading() const { return _reading; }
    bool running() const { return _running; }
    const QString& sourceName() const { return _sourceName; }
    // Peak level of the latest samples in dB relative to full scale.
    double inputPeakDb() const { return _peakDb; }
    // A sample reached full scale within the last half second.
    bool clipped() const { return _clipped; }
    // Why no source runs ("no audio input device" and the like); empty when fine.
    const QString& problem() const { return _problem; }
    int captureCount() const { return static_cast<int>(_captures.size()); }
    int captureOutput() const { return _captureOutput; }
    // Changes whenever what the analyser shows may have changed, so a drawing
    // of it can be kept until then.
    unsigned long long serial() const { return _serial; }

    // Starts a new reading for a source at sampleRate (the other settings stay).
    static void start(const QString& sourceName, int sampleRate);
    static void stop();
    static void feed(std::span<const float> samples);
    // Everything but the sample rate, which the source sets; bad settings are
    // refused (false) and change nothing.
    static bool applySettings(const RtaSettings& settings);
    static void setCalibration(MicrophoneCalibration calibration, const QString& name);
    const QString& calibrationName() const { return _calibrationName; }
    static void resetPeaks();
    static void setProblem(const QString& problem);

    // Adds the averaged reading to the captures of output (a new series when the
    // output or the bands changed) and keeps the power average of the series as
    // output's measurement (magnitude only). The reason when there is nothing
    // to capture or it cannot be kept.
    static std::optional<QString> capture(int output);
    static void clearCaptures();

private:
    LiveRta() = default;
    static void _changed();

    RealTimeAnalyzer _analyzer;
    RtaReading _reading;
    bool _running = false;
    QString _sourceName;
    QString _problem;
    QString _calibrationName;
    double _peakDb = -120.0;
    bool _clipped = false;
    long long _samplesSinceClip = -1;
    std::vector<std::vector<double>> _captures; // band powers
    std::vector<double> _captureCentres;
    int _captureOutput = -1;
    unsigned long long _serial = 0;
};

} // namespace korvell
