#pragma once

#include <QtGlobal>

#if defined(Q_OS_LINUX)

#include "core/util/bytes.h"

#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <vector>

namespace korvell::testing {

// A private D-Bus bus with python-dbusmock serving org.bluez from our template
// (bluez_dsp_mock.py). One per test program: Qt Bluetooth keeps the system bus
// it first reached, so the bus is started once, before any test touches Qt
// Bluetooth, and ended when the program ends. Both processes die with the test
// program (parent-death signal), and stop() ends them with bounded waits.
class BluezMock {
public:
    static constexpr int kStartTimeoutMs = 15000;
    static constexpr int kStepTimeoutMs = 15000;
    static constexpr char kConnectionName[] = "korvell-bluez-mock";

    // The program's mock, started on first use; started() tells whether it came up.
    static BluezMock& shared();

    ~BluezMock() { stop(); }

    bool started() const { return _started; }
    const QString& startError() const { return _startError; }

    // Calls a test-control method of the mock (interface org.bluez.Mock on "/").
    QDBusMessage control(const QString& method, const QVariantList& arguments = {}) const;
    // Back to a mock without recorded writes and without relay.
    void reset() const;
    // The pieces written to the DSP's write characteristic since the last reset.
    std::vector<Bytes> writes() const;
    QString log() const;

private:
    BluezMock() = default;
    // Starts the bus and the mock and points DBUS_SYSTEM_BUS_ADDRESS at the bus.
    bool start(QString& error);
    void stop();
    static void dieWithParent(QProcess& process);
    static void end(QProcess& process);

    QTemporaryDir _dir;
    QProcess _daemon;
    QProcess _mock;
    QString _address;
    bool _started = false;
    QString _startError;
};

} // namespace korvell::testing

#endif
