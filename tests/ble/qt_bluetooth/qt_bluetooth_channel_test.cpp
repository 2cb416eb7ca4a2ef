/*
 * Runs the Bluetooth LE transport through QtBluetoothChannel against the BlueZ mock on its private
 * bus; on other platforms a single skipped test takes its place. Answers arrive through the Qt
 * event loop, so the tests start an action and let QTest::qWaitFor spin the loop until a topic, a
 * console line or the mock's own state shows the result. The fixture sets up the scheduler,
 * channel and shared singletons afresh for each test and undoes this afterwards.
 */
#include <gtest/gtest.h>

#include <QtGlobal>

#if defined(Q_OS_LINUX)

#include "ble/platform/qt_scheduler.h"
#include "ble/qt_bluetooth/qt_bluetooth_channel.h"
#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/models/device.h"
#include "core/protocol/v1/init_message.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "core/util/local_clock.h"
#include "support/core/host_fixture.h"

#include "bluez_mock.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QTest>

#include <memory>
#include <optional>

namespace korvell {
namespace {

constexpr int kStepTimeoutMs = testing::BluezMock::kStepTimeoutMs;
// Address and name must match a device that the mock's template advertises, or the scan below
// never finds it.
constexpr char kDeviceAddress[] = "C0:FF:EE:00:00:01";
constexpr char kDeviceName[] = "KORVELL-DSP";

class QtBluetoothEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here skips the rest of SetUp and the test body, but TearDown still runs, which
        // is why it checks console for null.
        ASSERT_TRUE(mock().started()) << mock().startError().toStdString();
        mock().reset();
        // The scheduler is current before the channel exists and stays so until TearDown has
        // destroyed it.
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
        // Has to come before console.reset(), which discards the captured lines.
        if (HasFailure() && console) {
            for (const std::string& line : console->lines())
                std::fprintf(stderr, "console: %s\n", line.c_str());
            std::fprintf(stderr, "mock log:\n%s\n", qPrintable(mock().log()));
        }
        console.reset();
        ReportApplier::instance().reset();
        BluetoothLECommunicator::instance().reset();
        BluetoothLE::setPlatformChannel(nullptr);
        channel.reset();
        Scheduler::setCurrent(nullptr);
        // Undone for every test, so that one ending early on an ASSERT leaves no fixed time
        // behind.
        LocalClock::setFixed(std::nullopt);
        DataCenter::restoreDefaults();
    }

    BluetoothLECommunicator& transport() { return BluetoothLECommunicator::instance(); }
    static testing::BluezMock& mock() { return testing::BluezMock::shared(); }

    QtScheduler scheduler;
    std::unique_ptr<QtBluetoothChannel> channel;
    std::unique_ptr<ConsoleCapture> console;
};

TEST_F(QtBluetoothEndToEnd, ScanConnectWriteIndicateDisconnect)
{
    // The optional tells "no answer yet" from the answer false.
    std::optional<bool> available;
    BluetoothLE::isAvailable([&](bool answer) { available = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return available.has_value(); }, kStepTimeoutMs));
    EXPECT_TRUE(*available);

    std::vector<ScanResult> seen;
    transport().startScan([&](const ScanResult& result) { seen.push_back(result); });
    // Other devices and repeated results do no harm; one result with both the address and the name
    // is enough.
    const auto sawDsp = [&] {
        return std::any_of(seen.begin(), seen.end(), [](const ScanResult& result) {
            return result.deviceId == kDeviceAddress && result.name == kDeviceName;
        });
    };
    ASSERT_TRUE(QTest::qWaitFor(sawDsp, kStepTimeoutMs)) << "scan results: " << seen.size();
    BluetoothLE::stopScan();
    transport().stopListen();

    // The vectors are declared before the subscriptions that write to them, so they outlive them.
    // Subscribing before connect() makes sure no payload is missed.
    std::vector<int> connection;
    std::vector<int> authenticate;
    TopicSubscription connectionTopic(topics::kConnection, [&](int payload) { connection.push_back(payload); });
    TopicSubscription authenticateTopic(topics::kAuthenticate, [&](int payload) { authenticate.push_back(payload); });

    // The console greets the DSP as soon as its indications are on (Device, as
    // in the program: other tests of this program make it anyway).
    LocalClock::setFixed(LocalDateTime{2024, 5, 17, 9, 30, 5});
    // With the clock fixed, this is byte for byte the greeting expected on the wire, and it is
    // compared with the recorded writes further down.
    const Bytes greeting = InitMessage(LocalClock::now()).build();
    Device::instance();
    transport().connect(kDeviceAddress);
    // Waits for two payloads, then compares the whole list, so a wrong order or an extra payload
    // fails too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.size() >= 2; }, kStepTimeoutMs))
        << "connection topics: " << connection.size();
    EXPECT_EQ(connection, (std::vector<int>{1, 2}));
    EXPECT_TRUE(console->contains("_handleServiceDiscovery " + std::string(kDeviceAddress) +
                                  ", 0000180a-0000-1000-8000-00805f9b34fb"));
    EXPECT_TRUE(console->contains("*** 0000ae00-0000-1000-8000-00805f9b34fb"));
    EXPECT_TRUE(console->contains("_handleNotifiableChange 0000ae02-0000-1000-8000-00805f9b34fb, true"));

    // The DSP answers the greeting with "password correct", indicated back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !authenticate.empty(); }, kStepTimeoutMs));
    EXPECT_EQ(authenticate, std::vector<int>{1});

    // A frame of 45 bytes: three leading bytes, 41 payload bytes at indexes 3 to 43 that each hold
    // their own index, and a last byte of 0. Distinct payload values reveal pieces that are lost
    // or swapped.
    Bytes frame(45);
    frame[0] = 0xEE;
    frame[1] = 0x40;
    frame[2] = 41;
    for (std::size_t i = 3; i + 1 < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i);
    frame.back() = 0;
    ASSERT_TRUE(Communicator::send(frame));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mock().writes().size() >= 4; }, kStepTimeoutMs));
    const std::vector<Bytes> writes = mock().writes();
    std::vector<std::size_t> sizes;
    Bytes stream;
    for (const Bytes& piece : writes) {
        sizes.push_back(piece.size());
        stream.insert(stream.end(), piece.begin(), piece.end());
    }
    // The greeting fits in one piece of 12 bytes, while the 45 bytes of the frame are cut into 20
    // + 20 + 5. Joined again, the 57 bytes must split into exactly these two frames.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{12, 20, 20, 5}));
    EXPECT_EQ(HostFixture::splitFrames(stream), (std::vector<Bytes>{greeting, frame}));
    // BlueZ calls a write without response a "command"; all four pieces must have gone out that
    // way.
    const QDBusReply<QStringList> types = mock().control(QStringLiteral("GetWriteTypes"));
    ASSERT_TRUE(types.isValid());
    EXPECT_EQ(types.value(), QStringList(4, QStringLiteral("command")));

    transport().disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.size() >= 3; }, kStepTimeoutMs));
    EXPECT_EQ(connection.back(), 0);
    EXPECT_FALSE(transport().deviceId().has_value());
    // The topic shows only the host's view, so the mock is asked whether the link is really down
    // on its side.
    const QDBusReply<bool> connected =
        mock().control(QStringLiteral("IsConnected"), {QString::fromLatin1(kDeviceAddress)});
    ASSERT_TRUE(connected.isValid());
    EXPECT_FALSE(connected.value());
}

TEST_F(QtBluetoothEndToEnd, ConnectionToAnAbsentDeviceEndsAsDisconnected)
{
    std::vector<int> connection;
    TopicSubscription connectionTopic(topics::kConnection, [&](int payload) { connection.push_back(payload); });
    transport().connect("11:22:33:44:55:66");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connection.empty(); }, kStepTimeoutMs));
    // The list must hold 0 alone: a 1 published first would end the wait and fail here.
    EXPECT_EQ(connection, std::vector<int>{0});
    EXPECT_FALSE(transport().deviceId().has_value());
    EXPECT_TRUE(console->contains("Bluetooth link error"));
}

TEST_F(QtBluetoothEndToEnd, LinkThatNeverResolvesItsServicesIsGivenUp)
{
    // Short limits let the channel give up well within the 15 seconds the test waits. Replacing
    // the channel destroys the one registered in SetUp, so the new one must be registered before
    // connect().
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
    // The mock may see the disconnect later than the topic reports it, hence a second wait. An
    // invalid reply counts as "not yet".
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QDBusReply<bool> connected = mock().control(QStringLiteral("IsConnected"), {stuck});
            return connected.isValid() && !connected.value();
        },
        kStepTimeoutMs));
}

TEST_F(QtBluetoothEndToEnd, CallsWithoutALinkFailWithALogLine)
{
    BluetoothLE::writeValue(kDeviceAddress, Bytes{0xEE, 0x05, 0x01, 0x02, 0x02});
    BluetoothLE::discoverServices(kDeviceAddress);
    // Waits for the log line of the later call; the earlier write must have logged its failure by
    // then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return console->contains("discoverServices catchError"); }, kStepTimeoutMs));
    EXPECT_TRUE(console->contains("writeValue catchError: writeValue: not connected"));
    // The hex form of the five bytes must not appear in the console, as nothing was sent.
    EXPECT_FALSE(console->contains("ee05010202"));
}

} // namespace
} // namespace korvell

#else

// The backend test drives Qt's BlueZ D-Bus backend, which exists on Linux only.
TEST(QtBluetoothEndToEnd, NeedsBlueZ) { GTEST_SKIP() << "BlueZ mock test runs on Linux only"; }

#endif
