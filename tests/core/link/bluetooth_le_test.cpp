#include "core/link/bluetooth_le.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"
#include "support/core/fake_platform_channel.h"

#include <gtest/gtest.h>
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
        scan = BluetoothLE::scanResultStream().listen(
            [this](const ScanResult& result) { heard.push_back("scan " + result.name + " " + result.deviceId); });
        mtu = BluetoothLE::mtuConfigStream().listen(
            [this](int value) { heard.push_back("mtu " + std::to_string(value)); });
    }

    void TearDown() override
    {
        BluetoothLE::setConnectionHandler({});
        BluetoothLE::setServiceHandler({});
        BluetoothLE::setValueHandler({});
        BluetoothLE::setNotifiableHandler({});
        BluetoothLE::setPlatformChannel(nullptr);
        Scheduler::setCurrent(nullptr);
    }

    ManualClock clock;
    FakePlatformChannel platform;
    std::vector<std::string> heard;
    Subscription scan;
    Subscription mtu;
};

TEST_F(BluetoothLETest, CallsCarryTheirMethodNamesAndArgumentMaps)
{
    BluetoothLE::startScan();
    BluetoothLE::stopScan();
    BluetoothLE::connect("dev-1");
    BluetoothLE::discoverServices("dev-1");
    BluetoothLE::setNotifiable("dev-1");
    BluetoothLE::writeValue("dev-1", Bytes{0xEE, 0x05, 0x01, 0x02, 0x02});
    BluetoothLE::disconnect("dev-1");

    ASSERT_EQ(platform.methodNames(), (std::vector<std::string>{"startScan", "stopScan", "connect", "discoverServices",
                                                                "setNotifiable", "writeValue", "disconnect"}));
    const auto& calls = platform.calls();
    EXPECT_TRUE(calls[0].arguments.empty());
    EXPECT_EQ(*calls[2].arguments.at("deviceId").asString(), "dev-1");
    EXPECT_EQ(calls[2].arguments.size(), 1u);
    EXPECT_EQ(*calls[6].arguments.at("deviceId").asString(), "dev-1");

    const ChannelMap& notify = calls[4].arguments;
    EXPECT_EQ(notify.size(), 4u);
    EXPECT_EQ(*notify.at("service").asString(), "0000ae00-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(*notify.at("characteristic").asString(), "0000ae02-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(*notify.at("bleInputProperty").asString(), "indication");

    const ChannelMap& write = calls[5].arguments;
    EXPECT_EQ(write.size(), 5u);
    EXPECT_EQ(*write.at("deviceId").asString(), "dev-1");
    EXPECT_EQ(*write.at("service").asString(), "0000ae00-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(*write.at("characteristic").asString(), "0000ae01-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(*write.at("value").asBytes(), (Bytes{0xEE, 0x05, 0x01, 0x02, 0x02}));
    EXPECT_EQ(*write.at("bleOutputProperty").asString(), "withoutResponse");
}

TEST_F(BluetoothLETest, EachEventReachesItsHandler)
{
    platform.injectScanResult("DSP-8", "dev-1");
    platform.inject({{"type", "ScanResult"},
                     {"name", ""},
                     {"deviceId", "dev-2"},
                     {"manufacturerData", ChannelValue()},
                     {"rssi", -80}});
    platform.injectConnectionState("dev-1", "connected");
    platform.injectServices("dev-1", {"1800", BluetoothLE::kServiceUuid});
    platform.injectNotifiable(BluetoothLE::kNotifyCharacteristic, "ready");
    platform.injectNotifiable(BluetoothLE::kNotifyCharacteristic, "failed");
    platform.injectValue("dev-1", BluetoothLE::kNotifyCharacteristic, Bytes{0xEF, 0x01});
    platform.inject({{"mtuConfig", 185}});
    platform.injectConnectionState("dev-1", "disconnected");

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

// A map with several known keys is read by the first of "type", "ServiceState",
// "characteristicValue", "mtuConfig".
TEST_F(BluetoothLETest, KeysAreTestedInTheirOrder)
{
    const ChannelMap value{{"characteristic", "c"}, {"value", Bytes{0x01}}};
    platform.inject({{"type", "ConnectionState"},
                     {"deviceId", "d"},
                     {"state", "connected"},
                     {"ServiceState", "discovered"},
                     {"services", ChannelValue::StringList{"s"}},
                     {"characteristicValue", value},
                     {"mtuConfig", 23}});
    platform.inject({{"ServiceState", "discovered"},
                     {"deviceId", "d"},
                     {"services", ChannelValue::StringList{"s"}},
                     {"characteristicValue", value},
                     {"mtuConfig", 23}});
    platform.inject({{"deviceId", "d"}, {"characteristicValue", value}, {"mtuConfig", 23}});
    platform.inject({{"mtuConfig", 23}});
    EXPECT_EQ(heard, (std::vector<std::string>{"connection d up", "service d s", "value d c 01", "mtu 23"}));
}

struct MalformedCase {
    const char* what;
    ChannelMap event;
};

class BluetoothLEMalformed : public BluetoothLETest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(BluetoothLEMalformed, IsDroppedWithAConsoleLine)
{
    ConsoleCapture console;
    platform.inject(GetParam().event);
    EXPECT_TRUE(heard.empty());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("BluetoothLE: dropped"), std::string::npos);
}

const ChannelMap kGoodValue{{"characteristic", "c"}, {"value", Bytes{0x01}}};

INSTANTIATE_TEST_SUITE_P(
    Events, BluetoothLEMalformed,
    ::testing::Values(
        MalformedCase{"empty map", {}}, MalformedCase{"type not a text", {{"type", 3}}},
        MalformedCase{"unknown type", {{"type", "Pairing"}}},
        MalformedCase{"scan without name", {{"type", "ScanResult"}, {"deviceId", "d"}, {"rssi", -1}}},
        MalformedCase{"scan name not text", {{"type", "ScanResult"}, {"name", 5}, {"deviceId", "d"}, {"rssi", -1}}},
        MalformedCase{"scan rssi text", {{"type", "ScanResult"}, {"name", "n"}, {"deviceId", "d"}, {"rssi", "-1"}}},
        MalformedCase{"scan rssi missing", {{"type", "ScanResult"}, {"name", "n"}, {"deviceId", "d"}}},
        MalformedCase{
            "scan manufacturer data text",
            {{"type", "ScanResult"}, {"name", "n"}, {"deviceId", "d"}, {"manufacturerData", "x"}, {"rssi", -1}}},
        MalformedCase{"connection state unknown",
                      {{"type", "ConnectionState"}, {"deviceId", "d"}, {"state", "connecting"}}},
        MalformedCase{"connection state missing", {{"type", "ConnectionState"}, {"deviceId", "d"}}},
        MalformedCase{"connection device not text",
                      {{"type", "ConnectionState"}, {"deviceId", 1}, {"state", "connected"}}},
        MalformedCase{"notifiable without state", {{"type", "Notifiable"}, {"characteristic", "c"}}},
        MalformedCase{"services not a list", {{"ServiceState", "discovered"}, {"deviceId", "d"}, {"services", "s"}}},
        MalformedCase{"service state not discovered",
                      {{"ServiceState", "failed"}, {"deviceId", "d"}, {"services", ChannelValue::StringList{"s"}}}},
        MalformedCase{"service state not text",
                      {{"ServiceState", true}, {"deviceId", "d"}, {"services", ChannelValue::StringList{"s"}}}},
        MalformedCase{"value not a map", {{"deviceId", "d"}, {"characteristicValue", Bytes{0x01}}}},
        MalformedCase{"value bytes missing",
                      {{"deviceId", "d"}, {"characteristicValue", ChannelMap{{"characteristic", "c"}}}}},
        MalformedCase{
            "value as text",
            {{"deviceId", "d"}, {"characteristicValue", ChannelMap{{"characteristic", "c"}, {"value", "01"}}}}},
        MalformedCase{"value without device", {{"characteristicValue", kGoodValue}}},
        MalformedCase{"mtu as text", {{"mtuConfig", "185"}}}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST_F(BluetoothLETest, UnsetHandlersAreSkipped)
{
    BluetoothLE::setConnectionHandler({});
    BluetoothLE::setServiceHandler({});
    BluetoothLE::setValueHandler({});
    BluetoothLE::setNotifiableHandler({});
    platform.injectConnectionState("d", "connected");
    platform.injectServices("d", {"s"});
    platform.injectValue("d", "c", Bytes{0x01});
    platform.injectNotifiable("c", "ready");
    EXPECT_TRUE(heard.empty());
}

TEST_F(BluetoothLETest, CancelledScanListenerHearsNothingMore)
{
    std::vector<std::string> second;
    Subscription other =
        BluetoothLE::scanResultStream().listen([&](const ScanResult& result) { second.push_back(result.deviceId); });
    platform.injectScanResult("a", "dev-a");
    scan.cancel();
    EXPECT_FALSE(scan.active());
    platform.injectScanResult("b", "dev-b");
    EXPECT_EQ(heard, (std::vector<std::string>{"scan a dev-a"}));
    EXPECT_EQ(second, (std::vector<std::string>{"dev-a", "dev-b"}));
}

struct AvailabilityCase {
    const char* what;
    std::optional<bool> answer;
    bool fails;
    bool expected;
};

class BluetoothLEAvailability : public BluetoothLETest, public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(BluetoothLEAvailability, AnswersLaterAndCountsNoAnswerAsFalse)
{
    platform.setAvailable(GetParam().answer);
    if (GetParam().fails)
        platform.failMethod("isAvailable", "adapter gone");
    std::optional<bool> answer;
    BluetoothLE::isAvailable([&](bool available) { answer = available; });
    EXPECT_FALSE(answer.has_value());
    clock.runUntilIdle();
    EXPECT_EQ(answer, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Replies, BluetoothLEAvailability,
                         ::testing::Values(AvailabilityCase{"yes", true, false, true},
                                           AvailabilityCase{"no", false, false, false},
                                           AvailabilityCase{"none", std::nullopt, false, false},
                                           AvailabilityCase{"failed", true, true, false}),
                         [](const ::testing::TestParamInfo<AvailabilityCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_F(BluetoothLETest, WithoutBackendCallsAreLoggedAndAvailabilityIsFalse)
{
    ConsoleCapture console;
    BluetoothLE::setPlatformChannel(nullptr);
    std::optional<bool> answer;
    BluetoothLE::isAvailable([&](bool available) { answer = available; });
    BluetoothLE::connect("d");
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(console.contains("connect catchError"));
    EXPECT_TRUE(platform.calls().empty());
}

TEST_F(BluetoothLETest, FailedWriteIsLoggedWithoutItsBytes)
{
    ConsoleCapture console;
    platform.failMethod("writeValue", "not connected");
    BluetoothLE::writeValue("d", Bytes{0xAB, 0xCD, 0xEF});
    clock.runUntilIdle();
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0], "writeValue catchError: not connected");
}

} // namespace
} // namespace korvell
