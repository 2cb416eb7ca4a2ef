#include <gtest/gtest.h>

#include <QtGlobal>

#if defined(Q_OS_LINUX)

#include "ble/platform/qt_scheduler.h"
#include "ble/qt_bluetooth/qt_bluetooth_channel.h"
#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/protocol/v1/init_message.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "core/util/local_clock.h"
#include "support/core/host_fixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/prctl.h>

namespace korvell {
namespace {

constexpr int kStartTimeoutMs = 15000;
constexpr int kStepTimeoutMs = 15000;
constexpr char kMockConnection[] = "korvell-bluez-mock";
constexpr char kDeviceAddress[] = "C0:FF:EE:00:00:01";
constexpr char kDeviceName[] = "KORVELL-DSP";

// A private D-Bus bus with python-dbusmock serving org.bluez from our template.
// Both processes die with the test program (parent-death signal), and stop()
// ends them with bounded waits.
class BluezMock {
public:
    ~BluezMock() { stop(); }

    // Starts the bus and the mock and points DBUS_SYSTEM_BUS_ADDRESS at the bus;
    // must run before Qt Bluetooth first touches the system bus.
    bool start(QString& error)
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
        config.close();

        dieWithParent(_daemon);
        _daemon.setProcessChannelMode(QProcess::SeparateChannels);
        _daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                      QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!_daemon.waitForStarted(kStartTimeoutMs)) {
            error = QStringLiteral("dbus-daemon did not start: ") + _daemon.errorString();
            return false;
        }
        while (!_daemon.canReadLine()) {
            if (!_daemon.waitForReadyRead(kStartTimeoutMs)) {
                error = QStringLiteral("dbus-daemon printed no address: ") +
                        QString::fromLocal8Bit(_daemon.readAllStandardError());
                return false;
            }
        }
        _address = QString::fromLocal8Bit(_daemon.readLine()).trimmed();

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

        QDBusConnection bus = QDBusConnection::connectToBus(_address, QString::fromLatin1(kMockConnection));
        if (!bus.isConnected()) {
            error = QStringLiteral("cannot reach the private bus at ") + _address;
            return false;
        }
        // The mock answers calls only once its template has loaded (the bus name is taken before).
        QDBusMessage probe =
            QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                           QStringLiteral("org.bluez.Mock"), QStringLiteral("IsConnected"));
        probe.setArguments({QStringLiteral("00:00:00:00:00:00")});
        const auto loaded = [&] {
            return bus.interface()->isServiceRegistered(QStringLiteral("org.bluez")) &&
                   bus.call(probe, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
        };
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

    void stop()
    {
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kMockConnection));
        end(_mock);
        end(_daemon);
    }

    // Calls a test-control method of the mock (interface org.bluez.Mock on "/").
    QDBusMessage control(const QString& method, const QVariantList& arguments = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                          QStringLiteral("org.bluez.Mock"), method);
        call.setArguments(arguments);
        return QDBusConnection(QString::fromLatin1(kMockConnection)).call(call, QDBus::Block, kStepTimeoutMs);
    }

    QString log() const
    {
        QFile file(_dir.filePath(QStringLiteral("mock.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    static void dieWithParent(QProcess& process)
    {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }

    static void end(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    QTemporaryDir _dir;
    QProcess _daemon;
    QProcess _mock;
    QString _address;
};

std::vector<Bytes> writesOf(const QDBusMessage& reply)
{
    std::vector<Bytes> writes;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return writes;
    for (const QByteArray& piece : qdbus_cast<QList<QByteArray>>(reply.arguments().first()))
        writes.emplace_back(piece.begin(), piece.end());
    return writes;
}

class QtBluetoothEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        _mock = new BluezMock();
        _started = _mock->start(_startError);
    }

    static void TearDownTestSuite()
    {
        delete _mock;
        _mock = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(_started) << _startError.toStdString();
        Scheduler::setCurrent(&scheduler);
        channel = std::make_unique<QtBluetoothChannel>();
        BluetoothLE::setPlatformChannel(channel.get());
        DataCenter::restoreDefaults();
        MessageCenter::clearBuffer();
        ReportApplier::instance().reset();
        BluetoothLECommunicator::instance().reset();
        console = std::make_unique<ConsoleCapture>();
    }

    void TearDown() override
    {
        if (HasFailure() && console) {
            for (const std::string& line : console->lines())
                std::fprintf(stderr, "console: %s\n", line.c_str());
            if (_mock)
                std::fprintf(stderr, "mock log:\n%s\n", qPrintable(_mock->log()));
        }
        console.reset();
        ReportApplier::instance().reset();
        BluetoothLECommunicator::instance().reset();
        BluetoothLE::setPlatformChannel(nullptr);
        channel.reset();
        Scheduler::setCurrent(nullptr);
        LocalClock::setFixed(std::nullopt);
        DataCenter::restoreDefaults();
    }

    BluetoothLECommunicator& transport() { return BluetoothLECommunicator::instance(); }

    static inline BluezMock* _mock = nullptr;
    static inline bool _started = false;
    static inline QString _startError;

    QtScheduler scheduler;
    std::unique_ptr<QtBluetoothChannel> channel;
    std::unique_ptr<ConsoleCapture> console;
};

TEST_F(QtBluetoothEndToEnd, ScanConnectWriteIndicateDisconnect)
{
    std::optional<bool> available;
    BluetoothLE::isAvailable([&](bool answer) { available = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return available.has_value(); }, kStepTimeoutMs));
    EXPECT_TRUE(*available);

    std::vector<ScanResult> seen;
    transport().startScan([&](const ScanResult& result) { seen.push_back(result); });
    const auto sawDsp = [&] {
        return std::any_of(seen.begin(), seen.end(), [](const ScanResult& result) {
            return result.deviceId == kDeviceAddress && result.name == kDeviceName;
        });
    };
    ASSERT_TRUE(QTest::qWaitFor(sawDsp, kStepTimeoutMs)) << "scan results: " << seen.size();
    BluetoothLE::stopScan();
    transport().stopListen();

    std::vector<int> connection;
    std::vector<int> authenticate;
    TopicSubscription connectionTopic(topics::kConnection, [&](int payload) { connection.push_back(payload); });
    TopicSubscription authenticateTopic(topics::kAuthenticate, [&](int payload) { authenticate.push_back(payload); });

    transport().connect(kDeviceAddress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.size() >= 2; }, kStepTimeoutMs))
        << "connection topics: " << connection.size();
    EXPECT_EQ(connection, (std::vector<int>{1, 2}));
    EXPECT_TRUE(console->contains("_handleServiceDiscovery " + std::string(kDeviceAddress) +
                                  ", 0000180a-0000-1000-8000-00805f9b34fb"));
    EXPECT_TRUE(console->contains("*** 0000ae00-0000-1000-8000-00805f9b34fb"));
    EXPECT_TRUE(console->contains("_handleNotifiableChange 0000ae02-0000-1000-8000-00805f9b34fb, true"));

    // The DSP answers the greeting with "password correct", indicated back.
    LocalClock::setFixed(LocalDateTime{2024, 5, 17, 9, 30, 5});
    const Bytes greeting = InitMessage(LocalClock::now()).build();
    ASSERT_TRUE(MessageCenter::sendMessage(InitMessage(LocalClock::now())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !authenticate.empty(); }, kStepTimeoutMs));
    EXPECT_EQ(authenticate, std::vector<int>{1});

    Bytes frame(45);
    frame[0] = 0xEE;
    frame[1] = 0x40;
    frame[2] = 41;
    for (std::size_t i = 3; i + 1 < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i);
    frame.back() = 0;
    ASSERT_TRUE(Communicator::send(frame));
    ASSERT_TRUE(QTest::qWaitFor([&] { return writesOf(_mock->control(QStringLiteral("GetWrites"))).size() >= 4; },
                                kStepTimeoutMs));
    const std::vector<Bytes> writes = writesOf(_mock->control(QStringLiteral("GetWrites")));
    std::vector<std::size_t> sizes;
    Bytes stream;
    for (const Bytes& piece : writes) {
        sizes.push_back(piece.size());
        stream.insert(stream.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{12, 20, 20, 5}));
    EXPECT_EQ(HostFixture::splitFrames(stream), (std::vector<Bytes>{greeting, frame}));
    const QDBusReply<QStringList> types = _mock->control(QStringLiteral("GetWriteTypes"));
    ASSERT_TRUE(types.isValid());
    EXPECT_EQ(types.value(), QStringList(4, QStringLiteral("command")));

    transport().disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.size() >= 3; }, kStepTimeoutMs));
    EXPECT_EQ(connection.back(), 0);
    EXPECT_FALSE(transport().deviceId().has_value());
    const QDBusReply<bool> connected =
        _mock->control(QStringLiteral("IsConnected"), {QString::fromLatin1(kDeviceAddress)});
    ASSERT_TRUE(connected.isValid());
    EXPECT_FALSE(connected.value());
}

TEST_F(QtBluetoothEndToEnd, ConnectionToAnAbsentDeviceEndsAsDisconnected)
{
    std::vector<int> connection;
    TopicSubscription connectionTopic(topics::kConnection, [&](int payload) { connection.push_back(payload); });
    transport().connect("11:22:33:44:55:66");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connection.empty(); }, kStepTimeoutMs));
    EXPECT_EQ(connection, std::vector<int>{0});
    EXPECT_FALSE(transport().deviceId().has_value());
    EXPECT_TRUE(console->contains("Bluetooth link error"));
}

TEST_F(QtBluetoothEndToEnd, LinkThatNeverResolvesItsServicesIsGivenUp)
{
    channel = std::make_unique<QtBluetoothChannel>(
        QtBluetoothChannel::Timeouts{std::chrono::milliseconds(500), std::chrono::milliseconds(500)});
    BluetoothLE::setPlatformChannel(channel.get());
    std::vector<int> connection;
    TopicSubscription connectionTopic(topics::kConnection, [&](int payload) { connection.push_back(payload); });
    const QString stuck = QStringLiteral("C0:FF:EE:00:00:02");

    transport().connect(stuck.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connection.empty(); }, kStepTimeoutMs));
    EXPECT_EQ(connection, std::vector<int>{0});
    EXPECT_TRUE(console->contains("timed out"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QDBusReply<bool> connected = _mock->control(QStringLiteral("IsConnected"), {stuck});
            return connected.isValid() && !connected.value();
        },
        kStepTimeoutMs));
}

TEST_F(QtBluetoothEndToEnd, CallsWithoutALinkFailWithALogLine)
{
    BluetoothLE::writeValue(kDeviceAddress, Bytes{0xEE, 0x05, 0x01, 0x02, 0x02});
    BluetoothLE::discoverServices(kDeviceAddress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return console->contains("discoverServices catchError"); }, kStepTimeoutMs));
    EXPECT_TRUE(console->contains("writeValue catchError: writeValue: not connected"));
    EXPECT_FALSE(console->contains("ee05010202"));
}

} // namespace
} // namespace korvell

#else

// The backend test drives Qt's BlueZ D-Bus backend, which exists on Linux only.
TEST(QtBluetoothEndToEnd, NeedsBlueZ) { GTEST_SKIP() << "BlueZ mock test runs on Linux only"; }

#endif
