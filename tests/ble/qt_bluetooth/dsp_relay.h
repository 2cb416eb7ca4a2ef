#pragma once

#include "ble/virtual_dsp/virtual_dsp.h"

#include <QByteArray>
#include <QObject>

namespace korvell::testing {

class BluezMock;

// The virtual DSP behind the BlueZ mock, so the whole Qt Bluetooth path (Qt's
// BlueZ backend over D-Bus, the channel, the transport) talks to a complete
// DSP: the mock relays every piece the host writes and the link's events as
// signals, and indicates what the device sends. While it lives the mock
// answers nothing by itself.
class DspRelay : public QObject {
    Q_OBJECT

public:
    DspRelay(const BluezMock& mock, VirtualDspSettings settings = {}, VirtualDspState state = {});
    ~DspRelay() override;

    VirtualDsp& device() { return _device; }

private slots:
    void onWritten(const QByteArray& piece);
    void onLinked(bool up);
    void onNotifying(bool on);

private:
    const BluezMock& _mock;
    VirtualDsp _device;
};

} // namespace korvell::testing
