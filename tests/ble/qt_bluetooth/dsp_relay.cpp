/*
 * Joins a VirtualDsp to the BlueZ mock in both directions: the mock's signals become calls on the
 * device, and what the device sends goes back through Indicate. The constructor subscribes and
 * installs the handler before it switches the relay on, so no relayed event comes too early; the
 * destructor switches the relay off before it unsubscribes.
 */
#include "dsp_relay.h"

#if defined(Q_OS_LINUX)

#include "bluez_mock.h"

#include <QDBusConnection>

namespace korvell::testing {

namespace {
const QString kPath = QStringLiteral("/");
const QString kInterface = QStringLiteral("org.bluez.Mock");
} // namespace

DspRelay::DspRelay(const BluezMock& mock, VirtualDspSettings settings, VirtualDspState state)
    : _mock(mock), _device(std::move(settings), std::move(state))
{
    // Looks up the connection BluezMock::start() opened under this name, so the mock must be up
    // before a relay is made.
    QDBusConnection bus(QString::fromLatin1(BluezMock::kConnectionName));
    // The empty service name accepts the signal from any sender on the bus.
    bus.connect(QString(), kPath, kInterface, QStringLiteral("Written"), this, SLOT(onWritten(QByteArray)));
    bus.connect(QString(), kPath, kInterface, QStringLiteral("Linked"), this, SLOT(onLinked(bool)));
    bus.connect(QString(), kPath, kInterface, QStringLiteral("Notifying"), this, SLOT(onNotifying(bool)));
    _device.setNotifyHandler([this](const Bytes& value) {
        _mock.control(QStringLiteral("Indicate"),
                      {QByteArray(reinterpret_cast<const char*>(value.data()), qsizetype(value.size()))});
    });
    _mock.control(QStringLiteral("SetRelay"), {true});
}

DspRelay::~DspRelay()
{
    _mock.control(QStringLiteral("SetRelay"), {false});
    QDBusConnection bus(QString::fromLatin1(BluezMock::kConnectionName));
    bus.disconnect(QString(), kPath, kInterface, QStringLiteral("Written"), this, SLOT(onWritten(QByteArray)));
    bus.disconnect(QString(), kPath, kInterface, QStringLiteral("Linked"), this, SLOT(onLinked(bool)));
    bus.disconnect(QString(), kPath, kInterface, QStringLiteral("Notifying"), this, SLOT(onNotifying(bool)));
}

void DspRelay::onWritten(const QByteArray& piece) { _device.write(Bytes(piece.begin(), piece.end())); }

void DspRelay::onLinked(bool up)
{
    if (up)
        _device.linkUp();
    else
        _device.linkDown();
}

void DspRelay::onNotifying(bool on) { _device.setNotificationsEnabled(on); }

} // namespace korvell::testing

#endif
