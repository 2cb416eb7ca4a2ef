/*
 * Brings up a private dbus-daemon and a python-dbusmock process serving org.bluez, then points
 * this process's system bus at that daemon. A gtest environment creates the single instance before
 * the first test and deletes it after the last. start() works in dependency order (configuration,
 * daemon, mock, own connection, environment variables), and a step that fails leaves an error text
 * and returns false. From then on control() carries the test commands over a separately named
 * connection, and reset() and writes() are built on it.
 */
#include "bluez_mock.h"

#if defined(Q_OS_LINUX)

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace korvell::testing {

namespace {
// Owned here: shared() creates it and MockEnvironment deletes it.
BluezMock* sharedMock = nullptr;

// Starts the mock before the first test, while nothing has reached the system
// bus yet, and ends it while the application still runs.
class MockEnvironment : public ::testing::Environment {
public:
    // A failed start does not fail here; the outcome is only stored, and each fixture has to check
    // started().
    void SetUp() override { BluezMock::shared(); }
    void TearDown() override
    {
        delete sharedMock;
        sharedMock = nullptr;
    }
};

// The initializer registers the environment before main() runs, and gtest takes ownership of the
// object. The variable exists only to make that call happen.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new MockEnvironment());
} // namespace

BluezMock& BluezMock::shared()
{
    if (!sharedMock) {
        // The pointer is stored whatever start() returns, so a failed start is remembered and not
        // repeated by each test.
        sharedMock = new BluezMock();
        sharedMock->_started = sharedMock->start(sharedMock->_startError);
    }
    return *sharedMock;
}

bool BluezMock::start(QString& error)
{
    const QByteArray sourceDir = qgetenv("KORVELL_SOURCE_DIR");
    if (sourceDir.isEmpty()) {
        error = QStringLiteral("KORVELL_SOURCE_DIR is not set (run the test through ctest)");
        return false;
    }
    const QString templatePath =
        QDir(QString::fromLocal8Bit(sourceDir)).filePath(QStringLiteral("tests/ble/qt_bluetooth/bluez_dsp_mock.py"));
    if (!_dir.isValid()) {
        error = QStringLiteral("no temporary directory");
        return false;
    }

    QFile config(_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // The daemon picks a socket name inside the temporary directory, so the address is known only
    // once it runs. The policy lets a client own any name, which the mock needs to take org.bluez.
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig>\n"
                                "  <type>session</type>\n"
                                "  <listen>unix:dir=%1</listen>\n"
                                "  <auth>EXTERNAL</auth>\n"
                                "  <policy context=\"default\">\n"
                                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                "    <allow eavesdrop=\"true\"/>\n"
                                "    <allow own=\"*\"/>\n"
                                "  </policy>\n"
                                "</busconfig>\n")
                     .arg(_dir.path())
                     .toUtf8());
    // Closing flushes the text to disk before the daemon reads it.
    config.close();

    // Has to precede start(), since the modifier runs in the child process.
    dieWithParent(_daemon);
    // Standard output then carries the address alone, while standard error stays available for the
    // error text below.
    _daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // Without --nofork the daemon could detach, and QProcess would no longer control the process
    // that serves the bus.
    _daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!_daemon.waitForStarted(kStartTimeoutMs)) {
        error = QStringLiteral("dbus-daemon did not start: ") + _daemon.errorString();
        return false;
    }
    // The address counts only as a complete line. The timeout applies to each read, not to the
    // whole loop.
    while (!_daemon.canReadLine()) {
        if (!_daemon.waitForReadyRead(kStartTimeoutMs)) {
            error = QStringLiteral("dbus-daemon printed no address: ") +
                    QString::fromLocal8Bit(_daemon.readAllStandardError());
            return false;
        }
    }
    _address = QString::fromLocal8Bit(_daemon.readLine()).trimmed();

    // Only the mock's environment gets the address for now; this process's own variable changes
    // once everything is up.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), _address);
    dieWithParent(_mock);
    _mock.setProcessEnvironment(environment);
    _mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _mock.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                 QStringLiteral("--template"), templatePath, QStringLiteral("--logfile"),
                 _dir.filePath(QStringLiteral("mock.log"))});
    if (!_mock.waitForStarted(kStartTimeoutMs)) {
        error = QStringLiteral("python3 -m dbusmock did not start: ") + _mock.errorString();
        return false;
    }

    QDBusConnection bus = QDBusConnection::connectToBus(_address, QString::fromLatin1(kConnectionName));
    if (!bus.isConnected()) {
        error = QStringLiteral("cannot reach the private bus at ") + _address;
        return false;
    }
    // The mock answers calls only once its template has loaded (the bus name is taken before).
    QDBusMessage probe =
        QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                       QStringLiteral("org.bluez.Mock"), QStringLiteral("IsConnected"));
    probe.setArguments({QStringLiteral("00:00:00:00:00:00")});
    // Checking the name first avoids calling a service nobody owns yet. Only the type of the reply
    // matters, not its value.
    const auto loaded = [&] {
        return bus.interface()->isServiceRegistered(QStringLiteral("org.bluez")) &&
               bus.call(probe, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
    };
    // The wait also ends when the mock exits, so that a crash does not cost the full 15 seconds.
    // In that case served is true as well, hence the second look at the process state.
    const bool served =
        QTest::qWaitFor([&] { return _mock.state() != QProcess::Running || loaded(); }, kStartTimeoutMs);
    if (!served || _mock.state() != QProcess::Running) {
        error = QStringLiteral("the BlueZ mock did not come up");
        return false;
    }

    qputenv("DBUS_SYSTEM_BUS_ADDRESS", _address.toLocal8Bit());
    // Qt takes the D-Bus LE central only from bluetoothd 5.42 on.
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
    return true;
}

// Clients go before the bus: first this connection, then the mock, then the daemon. After a
// partial start, end() skips what is not running.
void BluezMock::stop()
{
    QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnectionName));
    end(_mock);
    end(_daemon);
}

// Blocks for up to kStepTimeoutMs. Errors and timeouts come back as the type of the reply, which
// callers have to check if they care.
QDBusMessage BluezMock::control(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                      QStringLiteral("org.bluez.Mock"), method);
    call.setArguments(arguments);
    return QDBusConnection(QString::fromLatin1(kConnectionName)).call(call, QDBus::Block, kStepTimeoutMs);
}

void BluezMock::reset() const { control(QStringLiteral("Reset")); }

// A failed call gives an empty list, the same as no writes, so a polling test just keeps waiting.
std::vector<Bytes> BluezMock::writes() const
{
    std::vector<Bytes> pieces;
    const QDBusMessage reply = control(QStringLiteral("GetWrites"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return pieces;
    for (const QByteArray& piece : qdbus_cast<QList<QByteArray>>(reply.arguments().first()))
        pieces.emplace_back(piece.begin(), piece.end());
    return pieces;
}

QString BluezMock::log() const
{
    QFile file(_dir.filePath(QStringLiteral("mock.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The modifier runs in the child between fork and exec, and the setting survives exec. Linux sends
// the signal when the thread that started the child ends, so start() belongs on a thread that
// lasts as long as the program.
void BluezMock::dieWithParent(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks with SIGTERM, then forces. Each wait is limited to 3 seconds, so one process takes at most
// about 6 and stop() about 12.
void BluezMock::end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace korvell::testing

#endif
