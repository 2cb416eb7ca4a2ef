/*
 * Reads an audio input through Qt and hands it to LiveRta as mono blocks. start() finds the device
 * by id, settles on a format, opens the stream and then connects readyRead; each signal drains the
 * stream, averages its channels and feeds the result. _source is non-null exactly while a stream
 * is open, and running() relies on that.
 */
#include "ui/pages/rta/microphone_source.h"

#include "ui/localization/bilingual.h"
#include "ui/pages/rta/live_rta.h"

#include <QAudioSource>
#include <QMediaDevices>

#include <cstring>

namespace korvell {

namespace {

// Held in a function so it is constructed on first use, whichever source file asks first.
std::function<QList<MicrophoneSource::Device>()>& lister()
{
    static std::function<QList<MicrophoneSource::Device>()> current;
    return current;
}

} // namespace

MicrophoneSource::MicrophoneSource(QObject* parent) : QObject(parent) {}

MicrophoneSource::~MicrophoneSource()
{
    // The source's buffer must not call back into a half-destroyed object.
    if (_source)
        _source->stop();
}

QList<MicrophoneSource::Device> MicrophoneSource::inputDevices()
{
    // An empty std::function tests false, so without a replacement the real devices are listed.
    if (lister())
        return lister()();
    QList<Device> devices;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        devices.append({QString::fromUtf8(device.id()), device.description()});
    return devices;
}

void MicrophoneSource::setDeviceLister(std::function<QList<Device>()> replacement)
{
    lister() = std::move(replacement);
}

std::optional<QString> MicrophoneSource::start(const QString& deviceId, int sampleRate)
{
    // Ends an earlier run first, so a refusal below leaves nothing running.
    stop();
    QAudioDevice device;
    for (const QAudioDevice& candidate : QMediaDevices::audioInputs())
        if (!deviceId.isEmpty() && QString::fromUtf8(candidate.id()) == deviceId)
            device = candidate;
    // An empty id matches no candidate and ends here too.
    if (device.isNull())
        return bilingual("No audio input device", "没有音频输入设备");
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    if (format.sampleRate() < 8000 || format.channelCount() < 1 || format.sampleFormat() == QAudioFormat::Unknown)
        return bilingual("The input device offers no usable format", "该输入设备没有可用的格式");
    _format = format;
    _source = std::make_unique<QAudioSource>(device, format);
    _io = _source->start();
    if (!_io || _source->error() != QAudio::NoError) {
        _source.reset();
        _io = nullptr;
        return bilingual("The input device cannot be opened", "无法打开该输入设备");
    }
    _deviceId = deviceId;
    // Passes on the rate in use, not the one asked for: 96000 refused by a device preferring 48000
    // gives 48000. The analyser knows it before the first block is fed.
    LiveRta::start(device.description(), format.sampleRate());
    connect(_io, &QIODevice::readyRead, this, [this] { _read(); });
    return std::nullopt;
}

void MicrophoneSource::stop()
{
    // Without an open stream LiveRta is left alone, as another source may be feeding it.
    if (!_source)
        return;
    _source->stop();
    _source.reset();
    // The device belonged to the QAudioSource just destroyed.
    _io = nullptr;
    _deviceId.clear();
    LiveRta::stop();
}

void MicrophoneSource::_read()
{
    if (!_io)
        return;
    const QByteArray bytes = _io->readAll();
    const std::vector<float> mono = toMono(bytes, _format);
    LiveRta::feed(mono);
}

std::vector<float> MicrophoneSource::toMono(const QByteArray& bytes, const QAudioFormat& format)
{
    const int channels = format.channelCount();
    const int bytesPerSample = format.bytesPerSample();
    if (channels < 1 || bytesPerSample < 1)
        return {};
    const auto frameBytes = static_cast<qsizetype>(channels) * bytesPerSample;
    // Division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames.
    const qsizetype frames = bytes.size() / frameBytes;
    std::vector<float> mono(static_cast<std::size_t>(frames));
    const char* data = bytes.constData();
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sum = 0.0f;
        for (int channel = 0; channel < channels; ++channel) {
            const char* at = data + frame * frameBytes + channel * bytesPerSample;
            // normalizedSampleValue knows every format Qt delivers (unsigned
            // 8-bit, signed 16 and 32-bit, float).
            sum += format.normalizedSampleValue(at);
        }
        // The mean keeps full scale at ±1: 0.8 and 0.4 give 0.6.
        mono[static_cast<std::size_t>(frame)] = sum / static_cast<float>(channels);
    }
    return mono;
}

} // namespace korvell
