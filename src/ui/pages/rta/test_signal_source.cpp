#include "ui/pages/rta/test_signal_source.h"

#include "core/curve/response_cache.h"
#include "core/models/cross_over.h"
#include "core/models/equalizer.h"
#include "core/rta/noise_shaper.h"
#include "core/rta/periodic_noise.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/rta/live_rta.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvell {

namespace {

// 2^16 samples: 1.4 s at 48 kHz, long enough that the loop is not heard as a
// rhythm in the readings, short enough to make again ten times a second.
constexpr std::size_t kLoopLength = 1u << 16;
// The simulated car's loop is made again while the EQ changes: 2^15 samples
// (0.68 s, sixteen of the analyser's hops) halve that work and still span
// most of its averaging time.
constexpr std::size_t kCarLoopLength = 1u << 15;
constexpr double kLevelRms = 0.1; // -20 dBFS, room for boosts before clipping

} // namespace

TestSignalSource::TestSignalSource(Signal signal, QObject* parent)
    : QObject(parent), _signal(signal), _name(name(signal))
{
    _timer.setInterval(20);
    connect(&_timer, &QTimer::timeout, this, [this] { _tick(); });
    if (_signal == Signal::SimulatedCar) {
        // The loop is made again at a later feed, not on every drag movement.
        _equalizerListener = Equalizer::instance().addListener([this] { _stale = true; });
        _crossOverListener = CrossOver::instance().addListener([this] { _stale = true; });
    }
}

TestSignalSource::TestSignalSource(std::vector<float> sound, int sampleRate, const QString& fileName,
                                   QObject* parent)
    : QObject(parent), _signal(Signal::File), _sampleRate(sampleRate), _loop(std::move(sound)), _stale(false)
{
    // The rate is the file's, whatever the sample rate chosen for a microphone.
    _name = bilingual("Audio file %1 (%2 Hz)", "音频文件 %1（%2 Hz）").arg(fileName).arg(sampleRate);
    _timer.setInterval(20);
    connect(&_timer, &QTimer::timeout, this, [this] { _tick(); });
}

TestSignalSource::~TestSignalSource() = default;

QString TestSignalSource::name(Signal signal)
{
    switch (signal) {
    case Signal::PinkNoise:
        return bilingual("Test signal: pink noise", "测试信号：粉红噪声");
    case Signal::Sine:
        return bilingual("Test signal: 1 kHz sine", "测试信号：1 kHz 正弦波");
    case Signal::SimulatedCar:
        return bilingual("Simulated car (pink noise through this output's EQ)", "模拟车辆（粉红噪声经本输出的均衡）");
    case Signal::File:
        return bilingual("Test signal: audio file", "测试信号：音频文件");
    }
    return {};
}

double TestSignalSource::cabinGainDb(double frequency)
{
    // Cabin gain below 80 Hz, a door-panel dip near 250 Hz and a glare peak
    // near 3 kHz: the kind of car an installer corrects.
    const double gain = 6.0 / (1.0 + std::pow(frequency / 80.0, 2.0));
    const auto bell = [frequency](double centre, double db, double widthOctaves) {
        const double x = std::log2(frequency / centre) / widthOctaves;
        return db * std::exp(-x * x);
    };
    return gain + bell(250.0, -5.0, 0.5) + bell(3000.0, 4.0, 0.6);
}

void TestSignalSource::_makeLoop()
{
    _stale = false;
    switch (_signal) {
    case Signal::PinkNoise:
        _loop = PeriodicNoise::pink(kLoopLength, kLevelRms, 1);
        break;
    case Signal::Sine: {
        // 1 kHz fits the loop a whole number of times at 48 kHz (every 48 samples).
        _loop.resize(48000);
        for (std::size_t i = 0; i < _loop.size(); ++i)
            _loop[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) /
                                                          kSampleRate));
        break;
    }
    case Signal::SimulatedCar:
        _playCar();
        break;
    case Signal::File:
        return; // given whole at construction
    }
    _position %= _loop.size();
}

void TestSignalSource::_playCar()
{
    if (!_shaper) {
        _shaper = std::make_unique<NoiseShaper>(kCarLoopLength, kSampleRate, kLevelRms, 1);
        _cabinDb.resize(_shaper->binCount());
        _logBin.resize(_shaper->binCount());
        for (std::size_t bin = 1; bin < _cabinDb.size(); ++bin) {
            _cabinDb[bin] = cabinGainDb(_shaper->frequency(bin));
            _logBin[bin] = std::log(_shaper->frequency(bin));
        }
    }
    // The response as the EQ page draws it, over log frequency between its
    // points and held at its ends; bins and points both rise, so one walk.
    const std::vector<FreqGain>& points = ResponseCache::freqGainPairs();
    std::vector<double> gains(_cabinDb);
    if (!points.empty()) {
        std::vector<double> logPoint(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            logPoint[i] = std::log(points[i].frequency);
        std::size_t upper = 0;
        for (std::size_t bin = 1; bin < gains.size(); ++bin) {
            while (upper < points.size() && logPoint[upper] <= _logBin[bin])
                ++upper;
            double eq = 0.0;
            if (upper == 0)
                eq = points.front().gain;
            else if (upper == points.size())
                eq = points.back().gain;
            else {
                const double t = (_logBin[bin] - logPoint[upper - 1]) / (logPoint[upper] - logPoint[upper - 1]);
                eq = points[upper - 1].gain + t * (points[upper].gain - points[upper - 1].gain);
            }
            gains[bin] += eq;
        }
    }
    _loop = _shaper->through(gains);
}

void TestSignalSource::start()
{
    LiveRta::start(_name, _sampleRate);
    _fedSamples = 0;
    _clock.start();
    _timer.start();
}

void TestSignalSource::stop()
{
    _timer.stop();
    LiveRta::stop();
}

void TestSignalSource::advance(int samples)
{
    // In pieces of a timer tick, as a sound card delivers them.
    const auto piece = static_cast<std::size_t>(_sampleRate / 50);
    while (samples > 0) {
        if (_loop.empty() || (_stale && _fedSinceLoop >= _sampleRate / 10)) {
            _makeLoop();
            _fedSinceLoop = 0;
        }
        if (_loop.empty())
            return;
        const std::size_t n = std::min({static_cast<std::size_t>(samples), _loop.size() - _position, piece});
        LiveRta::feed(std::span<const float>(_loop.data() + _position, n));
        _position = (_position + n) % _loop.size();
        samples -= static_cast<int>(n);
        _fedSinceLoop += static_cast<qint64>(n);
    }
}

void TestSignalSource::_tick()
{
    // As many samples as the time since the start asks for, at most a quarter
    // of a second at once (after the machine was busy).
    const qint64 due = _clock.elapsed() * _sampleRate / 1000;
    const qint64 missing = std::min<qint64>(due - _fedSamples, _sampleRate / 4);
    _fedSamples = due;
    if (missing > 0)
        advance(static_cast<int>(missing));
}

} // namespace korvell
