#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"
#include "host_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvell {
namespace {

const std::string kService = "0000ae00-0000-1000-8000-00805f9b34fb";
const std::string kWrite = "0000ae01-0000-1000-8000-00805f9b34fb";
const std::string kNotify = "0000ae02-0000-1000-8000-00805f9b34fb";

std::string text(const ChannelMap& map, const std::string& key)
{
    const auto found = map.find(key);
    const std::string* value = found == map.end() ? nullptr : found->second.asString();
    return value ? *value : std::string("<none>");
}

class Channel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scheduler::setCurrent(&clock);
        channel = std::make_unique<VirtualDspChannel>();
        channel->setMessageHandler([this](const ChannelMap& event) { events.push_back(event); });
        id = channel->device().settings().deviceId;
    }
    void TearDown() override
    {
        channel.reset();
        Scheduler::setCurrent(nullptr);
    }

    PlatformChannel::Result call(const std::string& method, const ChannelMap& arguments = {})
    {
        PlatformChannel::Result result{false, {}, "no reply"};
        bool replied = false;
        const std::size_t before = events.size();
        channel->invokeMethod(method, arguments, [&](const PlatformChannel::Result& r) {
            result = r;
            replied = true;
        });
        EXPECT_FALSE(replied) << method << " replied inside invokeMethod";
        EXPECT_EQ(events.size(), before) << method << " sent an event inside invokeMethod";
        clock.runUntilIdle();
        EXPECT_TRUE(replied) << method;
        return result;
    }

    ChannelMap target(const std::string& characteristic) const
    {
        return {{"deviceId", id}, {"service", kService}, {"characteristic", characteristic}};
    }

    void bringUp()
    {
        call("connect", {{"deviceId", id}});
        call("discoverServices", {{"deviceId", id}});
        ChannelMap notifiable = target(kNotify);
        notifiable["bleInputProperty"] = "indication";
        call("setNotifiable", notifiable);
        seen = events.size();
    }

    // Events since the last mark.
    std::vector<ChannelMap> fresh()
    {
        std::vector<ChannelMap> result(events.begin() + static_cast<std::ptrdiff_t>(seen), events.end());
        seen = events.size();
        return result;
    }

    ConsoleCapture console;
    ManualClock clock;
    std::unique_ptr<VirtualDspChannel> channel;
    std::vector<ChannelMap> events;
    std::size_t seen = 0;
    std::string id;
};

TEST_F(Channel, IsAvailableAndTheScanFindsTheOneDevice)
{
    const auto available = call("isAvailable");
    ASSERT_TRUE(available.ok);
    ASSERT_NE(available.value.asBool(), nullptr);
    EXPECT_TRUE(*available.value.asBool());

    EXPECT_TRUE(call("startScan").ok);
    const auto found = fresh();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(text(found[0], "type"), "ScanResult");
    EXPECT_EQ(text(found[0], "name"), "KORVELL Virtual DSP");
    EXPECT_EQ(text(found[0], "deviceId"), id);
    EXPECT_NE(found[0].at("manufacturerData").asBytes(), nullptr);
    EXPECT_NE(found[0].at("rssi").asInt(), nullptr);
    EXPECT_TRUE(call("stopScan").ok);
    EXPECT_FALSE(channel->scanning());
}

TEST_F(Channel, WithAnIntervalTheDeviceAdvertisesAgainWhileTheScanRunsWithAMovingStrength)
{
    VirtualDspSettings settings;
    settings.rssi = -55;
    settings.advertisingInterval = std::chrono::milliseconds(1000);
    channel = std::make_unique<VirtualDspChannel>(settings);
    channel->setMessageHandler([this](const ChannelMap& event) { events.push_back(event); });
    channel->invokeMethod("startScan", {}, nullptr);
    clock.advance(std::chrono::milliseconds(3100));
    const auto found = fresh();
    ASSERT_EQ(found.size(), 4u) << "at once, then after 1, 2 and 3 seconds";
    std::vector<std::int64_t> strengths;
    for (const ChannelMap& event : found) {
        ASSERT_NE(event.at("rssi").asInt(), nullptr);
        strengths.push_back(*event.at("rssi").asInt());
        EXPECT_NEAR(double(strengths.back()), -55.0, 3.0);
    }
    EXPECT_NE(strengths[0], strengths[1]);

    // A scan started again runs one chain of advertisements, not two.
    channel->invokeMethod("startScan", {}, nullptr);
    clock.advance(std::chrono::milliseconds(1050));
    EXPECT_EQ(fresh().size(), 2u);
    channel->invokeMethod("stopScan", {}, nullptr);
    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(fresh().empty());
}

TEST_F(Channel, ConnectionSequenceAnswersWithTheEventMapsOfARealBackend)
{
    EXPECT_TRUE(call("connect", {{"deviceId", id}}).ok);
    auto got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(text(got[0], "type"), "ConnectionState");
    EXPECT_EQ(text(got[0], "deviceId"), id);
    EXPECT_EQ(text(got[0], "state"), "connected");

    EXPECT_TRUE(call("discoverServices", {{"deviceId", id}}).ok);
    got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(text(got[0], "ServiceState"), "discovered");
    const auto* services = got[0].at("services").asStringList();
    ASSERT_NE(services, nullptr);
    EXPECT_NE(std::find(services->begin(), services->end(), kService), services->end());

    ChannelMap notifiable = target(kNotify);
    notifiable["bleInputProperty"] = "indication";
    EXPECT_TRUE(call("setNotifiable", notifiable).ok);
    got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(text(got[0], "type"), "Notifiable");
    EXPECT_EQ(text(got[0], "characteristic"), kNotify);
    EXPECT_EQ(text(got[0], "state"), "ready");

    EXPECT_TRUE(call("disconnect", {{"deviceId", id}}).ok);
    got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(text(got[0], "state"), "disconnected");
    EXPECT_FALSE(channel->linked());
}

TEST_F(Channel, WrittenFramesReachTheDeviceAndItsAnswersComeAsValueEvents)
{
    bringUp();
    ChannelMap write = target(kWrite);
    write["bleOutputProperty"] = "withoutResponse";
    const Bytes greeting = host_bytes::v1(247, {1, 0x07, 0xE8, 1, 2, 3, 4, 5});
    for (const Bytes& piece : host_bytes::pieces(greeting)) {
        write["value"] = piece;
        EXPECT_TRUE(call("writeValue", write).ok);
    }
    Bytes stream;
    for (const ChannelMap& event : fresh()) {
        EXPECT_EQ(text(event, "deviceId"), id);
        const ChannelMap* value = event.at("characteristicValue").asMap();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(text(*value, "characteristic"), kNotify);
        const Bytes* bytes = value->at("value").asBytes();
        ASSERT_NE(bytes, nullptr);
        stream.insert(stream.end(), bytes->begin(), bytes->end());
    }
    const auto frames = host_bytes::deviceFrames(stream);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].code, 9);
    EXPECT_EQ(frames[2].version, 2);
    EXPECT_TRUE(channel->device().passwordAccepted());
}

TEST_F(Channel, CallsThatCannotWorkFailWithAReason)
{
    EXPECT_EQ(call("connect", {{"deviceId", "AA:BB"}}).error, "unknown device");
    EXPECT_EQ(call("discoverServices", {{"deviceId", id}}).error, "not connected");
    ChannelMap write = target(kWrite);
    write["value"] = Bytes{0xEE};
    EXPECT_EQ(call("writeValue", write).error, "not connected");
    bringUp();
    write["characteristic"] = kNotify;
    EXPECT_FALSE(call("writeValue", write).ok);
    write["characteristic"] = kWrite;
    write.erase("value");
    EXPECT_EQ(call("writeValue", write).error, "no value bytes");
    EXPECT_EQ(call("requestMtu").error, "unknown method");
    EXPECT_TRUE(console.contains("writeValue failed"));
}

TEST_F(Channel, ConnectingAgainWhileLinkedReportsTheLinkAgain)
{
    bringUp();
    EXPECT_TRUE(call("connect", {{"deviceId", id}}).ok);
    const auto got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(text(got[0], "state"), "connected");
    EXPECT_TRUE(channel->linked());
}

TEST_F(Channel, DroppedLinkIsReportedAsDisconnected)
{
    bringUp();
    channel->dropLink();
    clock.runUntilIdle();
    const auto got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(text(got[0], "state"), "disconnected");
    // And it can be connected again.
    EXPECT_TRUE(call("connect", {{"deviceId", id}}).ok);
    EXPECT_TRUE(channel->linked());
}

TEST_F(Channel, EventsOfADestroyedChannelNeverArrive)
{
    channel->invokeMethod("connect", {{"deviceId", id}}, [](const PlatformChannel::Result&) { FAIL(); });
    channel.reset();
    clock.runUntilIdle();
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace korvell
