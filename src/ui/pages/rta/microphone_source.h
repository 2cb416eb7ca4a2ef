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

    // An input device as the source list shows it.
    struct Device {
        QString id;
        QString description;
    };

    // The input devices there are; tests replace the lister to pretend a
    // machine with or without devices.
    static QList<Device> inputDevices();
    static void setDeviceLister(std::function<QList<Device>()> lister);

    // Starts reading the input device of this id; the reason when it cannot.
    std::optional<QString> start(const QString& deviceId, int sampleRate);
    void stop();
    bool running() const { return _source != nullptr; }
    const QString& deviceId() const { return _deviceId; }

    // Interleaved samples of format, mixed to mono floats of full scale ±1.
    static std::vector<float> toMono(const QByteArray& bytes, const QAudioFormat& format);

private:
    void _read();

    std::unique_ptr<QAudioSource> _source;
    QIODevice* _io = nullptr;
    QAudioFormat _format;
    QString _deviceId;
};

} // namespace korvell
