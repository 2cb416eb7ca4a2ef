/*
 * Drives the static Bluetooth LE facade from both ends: calls made on it are checked against what
 * a fake platform channel recorded, and events injected into the fake are checked against what the
 * facade's handlers and streams delivered. The facade's channel, handlers and scheduler are shared
 * static state, so the fixture installs them before each test and takes them out afterwards.
 * Replies to calls are held by a manual clock, and tests that need them must run it until idle.
 * The parameterized suites reuse the same fixture for availability answers and for the log line of
 * a failed call.
 */
#include "core/link/bluetooth_le.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"
#include "support/core/fake_platform_channel.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvell {
namespace {

// Records what reaches the facade's handlers and streams, in arrival order.
class BluetoothLETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scheduler::setCurrent(&clock);
        BluetoothLE::setPlatformChannel(&platform);
        // Each lambda captures this and turns its event into one line of text, so a whole
        // sequence, order included, can be compared with a single vector.
        BluetoothLE::setConnectionHandler([this](const std::string& id, BlueConnectionState state) {
            heard.push_back("connection " + id + (state == BlueConnectionState::connected ? " up" : " down"));
        });
        BluetoothLE::setServiceHandler([this](const std::string& id, const std::string& service) {
            heard.push_back("service " + id + " " + service);
        });
        BluetoothLE::setValueHandler(
            [this](const std::string& id, const std::string& characteristic, const Bytes& value) {
                heard.push_back("value " + id + " " + characteristic + " " + toHex(value));
            });
        BluetoothLE::setNotifiableHandler([this](const std::string& characteristic, bool ready) {
            heard.push_back("notifiable " + characteristic + (ready ? " ready" : " not ready"));
        });
        // Handlers are single slots that a later set replaces, while streams take several
        // listeners and hand back a subscription that has to be kept.
        scan = BluetoothLE::scanResultStream().listen(
            [this](const ScanResult& result) { heard.push_back("scan " + result.name + " " + result.deviceId); });
        mtu = BluetoothLE::mtuConfigStream().listen(
            [this](int value) { heard.push_back("mtu " + std::to_string(value)); });
    }

    // The facade outlives the fixture, and GoogleTest builds a new fixture for each test. Handlers
    // left in place would point to a destroyed object, and so would the channel and scheduler
    // pointers, which refer to members.
    void TearDown() override
    {
        BluetoothLE::setConnectionHandler({});
        BluetoothLE::setServiceHandler({});
        BluetoothLE::setValueHandler({});
        BluetoothLE::setNotifiableHandler({});
        BluetoothLE::setPlatformChannel(nullptr);
        Scheduler::setCurrent(nullptr);
    }

    // Time moves only when a test runs this clock, which makes the moment a reply arrives
    // observable.
    ManualClock clock;
    FakePlatformChannel platform;
    std::vector<std::string> heard;
    // Both subscriptions are declared after heard and so are destroyed before it, while the vector
    // their callbacks write to still exists.
    Subscription scan;
    Subscription mtu;
};

TEST_F(BluetoothLETest, CallsAddressTheDspsServiceAndCharacteristics)
{
    BluetoothLE::startScan();
    BluetoothLE::stopScan();
    BluetoothLE::connect("dev-1");
    BluetoothLE::discoverServices("dev-1");
    BluetoothLE::setNotifiable("dev-1");
    BluetoothLE::writeValue("dev-1", Bytes{0xEE, 0x05, 0x01, 0x02, 0x02});
    BluetoothLE::disconnect("dev-1");

    using M = PlatformMethod;
    // The order is asserted, not just expected, because the checks below index up to calls[6] and
    // a shorter list would be read out of range.
    ASSERT_EQ(platform.methods(), (std::vector<PlatformMethod>{M::startScan, M::stopScan, M::connect,
                                                               M::discoverServices, M::setNotifiable, M::writeValue,
                                                               M::disconnect}));
    const auto& calls = platform.calls();
    EXPECT_TRUE(calls[0].deviceId.empty());
    EXPECT_EQ(calls[2].deviceId, "dev-1");
    EXPECT_EQ(calls[3].deviceId, "dev-1");
    EXPECT_EQ(calls[6].deviceId, "dev-1");

    // The caller passed only a device id; the service, characteristic and indication mode are
    // filled in by the facade. Notifications use ae02, while writes below go to ae01 in the same
    // ae00 service.
    const auto& notify = calls[4];
    EXPECT_EQ(notify.deviceId, "dev-1");
    EXPECT_EQ(notify.service, "0000ae00-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(notify.characteristic, "0000ae02-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(notify.notifyMode, PlatformChannel::NotifyMode::indication);

    const auto& write = calls[5];
    EXPECT_EQ(write.deviceId, "dev-1");
    EXPECT_EQ(write.service, "0000ae00-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(write.characteristic, "0000ae01-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(write.writeMode, PlatformChannel::WriteMode::withoutResponse);
    ASSERT_EQ(platform.writes().size(), 1u);
    EXPECT_EQ(platform.writes()[0].bytes, (Bytes{0xEE, 0x05, 0x01, 0x02, 0x02}));
}

TEST_F(BluetoothLETest, EachEventReachesItsHandler)
{
    platform.injectScanResult("DSP-8", "dev-1");
    // An empty name is still delivered: "scan " plus "" plus " dev-2" gives the line with two
    // spaces expected below.
    platform.injectScanResult("", "dev-2", -80);
    platform.injectConnectionState("dev-1", BlueConnectionState::connected);
    // One injection with two services reaches the handler as two calls, in list order.
    platform.injectServices("dev-1", {"1800", BluetoothLE::kServiceUuid});
    platform.injectNotifiable(BluetoothLE::kNotifyCharacteristic, true);
    platform.injectNotifiable(BluetoothLE::kNotifyCharacteristic, false);
    platform.injectValue("dev-1", BluetoothLE::kNotifyCharacteristic, Bytes{0xEF, 0x01});
    platform.injectMtu(185);
    platform.injectConnectionState("dev-1", BlueConnectionState::disconnected);

    const std::string notify = BluetoothLE::kNotifyCharacteristic;
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "scan DSP-8 dev-1",
                         "scan  dev-2",
                         "connection dev-1 up",
                         "service dev-1 1800",
                         "service dev-1 0000ae00-0000-1000-8000-00805f9b34fb",
                         "notifiable " + notify + " ready",
                         "notifiable " + notify + " not ready",
                         "value dev-1 " + notify + " ef01",
                         "mtu 185",
                         "connection dev-1 down",
                     }));
}

// An empty handler replaces the fixture's own, so the events must be dropped without a call. The
// scan and MTU streams stay subscribed but get no event here.
TEST_F(BluetoothLETest, UnsetHandlersAreSkipped)
{
    BluetoothLE::setConnectionHandler({});
    BluetoothLE::setServiceHandler({});
    BluetoothLE::setValueHandler({});
    BluetoothLE::setNotifiableHandler({});
    platform.injectConnectionState("d", BlueConnectionState::connected);
    platform.injectServices("d", {"s"});
    platform.injectValue("d", "c", Bytes{0x01});
    platform.injectNotifiable("c", true);
    EXPECT_TRUE(heard.empty());
}

TEST_F(BluetoothLETest, CancelledScanListenerHearsNothingMore)
{
    // Declared before its subscription, so that the vector outlives the listener writing to it.
    std::vector<std::string> second;
    Subscription other =
        BluetoothLE::scanResultStream().listen([&](const ScanResult& result) { second.push_back(result.deviceId); });
    platform.injectScanResult("a", "dev-a");
    // Cancelling one listener must leave the other alone: dev-a reaches both, dev-b only the
    // second.
    scan.cancel();
    EXPECT_FALSE(scan.active());
    platform.injectScanResult("b", "dev-b");
    EXPECT_EQ(heard, (std::vector<std::string>{"scan a dev-a"}));
    EXPECT_EQ(second, (std::vector<std::string>{"dev-a", "dev-b"}));
}

// In the "failed" case answer stays true, so the expected false can come only from the failure and
// not from the configured answer.
struct AvailabilityCase {
    const char* what;
    bool answer;
    bool fails;
    bool expected;
};

class BluetoothLEAvailability : public BluetoothLETest, public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(BluetoothLEAvailability, AnswersLaterAndCountsAFailureAsFalse)
{
    platform.setAvailable(GetParam().answer);
    if (GetParam().fails)
        platform.failMethod(PlatformMethod::isAvailable, "adapter gone");
    std::optional<bool> answer;
    BluetoothLE::isAvailable([&](bool available) { answer = available; });
    // The callback must not run inside the call itself; the answer arrives once the clock runs.
    EXPECT_FALSE(answer.has_value());
    clock.runUntilIdle();
    // An empty optional is unequal to false, so a callback that never ran fails the cases
    // expecting false too.
    EXPECT_EQ(answer, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Replies, BluetoothLEAvailability,
                         ::testing::Values(AvailabilityCase{"yes", true, false, true},
                                           AvailabilityCase{"no", false, false, false},
                                           AvailabilityCase{"failed", true, true, false}),
                         [](const ::testing::TestParamInfo<AvailabilityCase>& info) {
                             // The text becomes the end of the test's name, so it must be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.what);
                         });

TEST_F(BluetoothLETest, WithoutBackendCallsAreLoggedAndAvailabilityIsFalse)
{
    ConsoleCapture console;
    BluetoothLE::setPlatformChannel(nullptr);
    std::optional<bool> answer;
    // With no channel the answer comes at once: the clock is never run here, yet the callback has
    // already been given false.
    BluetoothLE::isAvailable([&](bool available) { answer = available; });
    BluetoothLE::connect("d");
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(console.contains("connect catchError"));
    EXPECT_TRUE(platform.calls().empty());
}

struct FailedCallCase {
    PlatformMethod method;
    // Wrapping the call lets operations with different arguments share one test body. The cases
    // are built outside any fixture, so the lambdas capture nothing and use only the static
    // facade.
    std::function<void()> call;
    const char* line;
};

class BluetoothLEFailedCall : public BluetoothLETest, public ::testing::WithParamInterface<FailedCallCase> {};

// Each operation's failure is logged under its own name.
TEST_P(BluetoothLEFailedCall, IsLoggedUnderItsOperation)
{
    ConsoleCapture console;
    platform.failMethod(GetParam().method, "adapter gone");
    GetParam().call();
    clock.runUntilIdle();
    // Exactly one line: a failure logged twice, or not at all, stops the test before the line is
    // read.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0], GetParam().line);
}

// The isAvailable case passes an empty callback, so the failure has to be logged even when nobody
// takes the answer. A failed writeValue has its own test below.
INSTANTIATE_TEST_SUITE_P(
    Operations, BluetoothLEFailedCall,
    ::testing::Values(
        FailedCallCase{PlatformMethod::isAvailable, [] { BluetoothLE::isAvailable({}); },
                       "isAvailable catchError: adapter gone"},
        FailedCallCase{PlatformMethod::startScan, [] { BluetoothLE::startScan(); },
                       "startScan catchError: adapter gone"},
        FailedCallCase{PlatformMethod::stopScan, [] { BluetoothLE::stopScan(); }, "stopScan catchError: adapter gone"},
        FailedCallCase{PlatformMethod::connect, [] { BluetoothLE::connect("d"); }, "connect catchError: adapter gone"},
        FailedCallCase{PlatformMethod::disconnect, [] { BluetoothLE::disconnect("d"); },
                       "disconnect catchError: adapter gone"},
        FailedCallCase{PlatformMethod::discoverServices, [] { BluetoothLE::discoverServices("d"); },
                       "discoverServices catchError: adapter gone"},
        FailedCallCase{PlatformMethod::setNotifiable, [] { BluetoothLE::setNotifiable("d"); },
                       "setNotifiable catchError: adapter gone"}));

TEST_F(BluetoothLETest, FailedWriteIsLoggedWithoutItsBytes)
{
    ConsoleCapture console;
    platform.failMethod(PlatformMethod::writeValue, "not connected");
    BluetoothLE::writeValue("d", Bytes{0xAB, 0xCD, 0xEF});
    clock.runUntilIdle();
    ASSERT_EQ(console.lines().size(), 1u);
    // Comparing the entire line, not a part of it, is what proves that none of the written bytes
    // were logged.
    EXPECT_EQ(console.lines()[0], "writeValue catchError: not connected");
}

} // namespace
} // namespace korvell
