#pragma once

#include "core/util/listener_handle.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace korvell {

class NoiseShaper;

// A sound for the analyser without a microphone, for tests and demonstrations:
// pink noise, a 1 kHz sine, a simulated car, which plays pink noise through
// the current output's response as the EQ page shows it (bands and crossovers)
// and a fixed cabin response, so an edit shows on the RTA a moment later, or a
// sound file in a loop. It feeds LiveRta in real time from a timer; advance()
// feeds at once.
class TestSignalSource : public QObject {
    Q_OBJECT

public:
    enum class Signal { PinkNoise, Sine, SimulatedCar, File };
    static constexpr int kSampleRate = 48000;

    // One of the generated signals (not File).
    explicit TestSignalSource(Signal signal, QObject* parent = nullptr);
    ~TestSignalSource() override;
    // A file's sound (mono, not empty) played in a loop at its own rate.
    TestSignalSource(std::vector<float> sound, int sampleRate, const QString& fileName, QObject* parent = nullptr);

    static QString name(Signal signal);
    Signal signal() const { return _signal; }
    int sampleRate() const { return _sampleRate; }
    bool running() const { return _timer.isActive(); }

    void start();
    void stop();
    // Feeds the next samples of the signal, as that much time would.
    void advance(int samples);

    // The simulated cabin: what the car adds to the speaker's response, in dB.
    static double cabinGainDb(double frequency);

private:
    void _tick();
    void _makeLoop();
    // The simulated car's loop through the current response and the cabin.
    void _playCar();

    Signal _signal;
    int _sampleRate = kSampleRate;
    QString _name;
    std::vector<float> _loop;
    std::size_t _position = 0;
    bool _stale = true;
    // Samples fed since the loop was last made: an edit is heard at most a
    // tenth of a second later, so a drag makes the car's loop ten times a
    // second rather than at every feed.
    qint64 _fedSinceLoop = 0;
    std::unique_ptr<NoiseShaper> _shaper;
    std::vector<double> _cabinDb; // per bin of the shaper
    std::vector<double> _logBin;  // log of each bin's frequency
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _fedSamples = 0;
    ListenerHandle _equalizerListener;
    ListenerHandle _crossOverListener;
};

} // namespace korvell
