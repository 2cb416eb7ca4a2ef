#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QAudioSource;
class QIODevice;

namespace korvell {

// A measurement microphone through Qt Multimedia: the chosen input device at
// the chosen sample rate, mixed down to one channel and fed to LiveRta. A
// device that refuses the rate runs at its own preferred format instead.
class MicrophoneSource : public QObject {
    Q_OBJECT

public:
    explicit MicrophoneSource(QObject* parent = nullptr);
    ~MicrophoneSource() override;

    // The input devices there are; tests replace the lister to pretend a
    // machine with or without devices.
    static QList<QAudioDevice> inputDevices();
    static void setDeviceLister(std::function<QList<QAudioDevice>()> lister);

    // Starts reading device; the reason when it cannot (LiveRta shows it too).
    std::optional<QString> start(const QAudioDevice& device, int sampleRate);
    void stop();
    bool running() const { return _source != nullptr; }

    // Interleaved samples of format, mixed to mono floats of full scale ±1.
    static std::vector<float> toMono(const QByteArray& bytes, const QAudioFormat& format);

private:
    void _read();

    std::unique_ptr<QAudioSource> _source;
    QIODevice* _io = nullptr;
    QAudioFormat _format;
};

} // namespace korvell
