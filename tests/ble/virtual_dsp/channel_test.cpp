/*
 * Tests VirtualDspChannel by itself, on a ManualClock instead of a Bluetooth stack or an event
 * loop. Requests mostly go through the fixture's call(), which checks that nothing arrives while
 * the request is being made and then runs the clock until the reply is in. Events gather in a
 * RecordingListener, and fresh() hands out those that came since the previous look. bringUp()
 * takes a test straight to a linked device with notifications on.
 */
#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"
#include "host_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvell {
namespace {

// The 16-bit ids ae00, ae01 and ae02 written out in full on the Bluetooth base UUID. The tests
// write to ae01 and receive on ae02.
const std::string kService = "0000ae00-0000-1000-8000-00805f9b34fb";
const std::string kWrite = "0000ae01-0000-1000-8000-00805f9b34fb";
const std::string kNotify = "0000ae02-0000-1000-8000-00805f9b34fb";

// One event of the channel, as the listener heard it.
struct Event {
    enum class Kind { scan, connection, services, notifiable, value, mtu };
    // Takes only what the simple events need; the handlers for the other kinds fill in the
    // remaining fields afterwards.
    explicit Event(Kind kind, std::string deviceId = {}, std::string name = {}, int number = 0)
        : kind(kind), deviceId(std::move(deviceId)), name(std::move(name)), number(number)
    {
    }

    Kind kind;
    std::string deviceId;
    std::string name; // the advertised name, or the characteristic
    int number = 0;   // the strength or the MTU
    // Meaningful only for a connection event. Other kinds keep the default and would also read as
    // disconnected, so tests look at the kind first.
    BlueConnectionState state = BlueConnectionState::disconnected;
    std::vector<std::string> services;
    bool ready = false;
    Bytes value;
};

// Appends in order of arrival and never clears, which keeps the fixture's position in the list
// valid.
class RecordingListener : public PlatformChannelListener {
public:
    void onScanResult(const ScanResult& result) override
    {
        events.push_back(Event{Event::Kind::scan, result.deviceId, result.name, result.rssi});
    }
    void onConnectionState(const std::string& deviceId, BlueConnectionState state) override
    {
        Event event{Event::Kind::connection, deviceId};
        event.state = state;
        events.push_back(event);
    }
    void onServicesDiscovered(const std::string& deviceId, const std::vector<std::string>& services) override
    {
        Event event{Event::Kind::services, deviceId};
        event.services = services;
        events.push_back(event);
    }
    void onNotifiable(const std::string& characteristic, bool ready) override
    {
        // The callback names no device, so deviceId stays empty for this kind.
        Event event{Event::Kind::notifiable, {}, characteristic};
        event.ready = ready;
        events.push_back(event);
    }
    void onCharacteristicValue(const std::string& deviceId, const std::string& characteristic,
                               const Bytes& value) override
    {
        Event event{Event::Kind::value, deviceId, characteristic};
        event.value = value;
        events.push_back(event);
    }
    void onMtuChanged(int mtu) override { events.push_back(Event{Event::Kind::mtu, {}, {}, mtu}); }

    std::vector<Event> events;
};

class Channel : public ::testing::Test {
protected:
    using Reply = PlatformChannel::ReplyHandler;

    void SetUp() override
    {
        // The clock must be the current scheduler before the channel is made, and TearDown
        // destroys the channel before it takes the clock away.
        Scheduler::setCurrent(&clock);
        channel = std::make_unique<VirtualDspChannel>();
        channel->setListener(&listener);
        id = channel->device().settings().deviceId;
    }
    void TearDown() override
    {
        channel.reset();
        Scheduler::setCurrent(nullptr);
    }

    // Runs one call and the clock until its reply; neither the reply nor an
    // event may arrive inside the call.
    PlatformChannel::Result call(const std::string& what, const std::function<void(Reply)>& start)
    {
        // If no reply comes, the caller gets this failed result with "no reply" as its error.
        PlatformChannel::Result result{false, "no reply"};
        bool replied = false;
        const std::size_t before = listener.events.size();
        start([&](const PlatformChannel::Result& r) {
            result = r;
            replied = true;
        });
        EXPECT_FALSE(replied) << what << " replied inside the call";
        EXPECT_EQ(listener.events.size(), before) << what << " sent an event inside the call";
        // Delivers what the request scheduled. The handler above writes to local variables of this
        // function, so the reply has to come before it returns.
        clock.runUntilIdle();
        EXPECT_TRUE(replied) << what;
        return result;
    }

    PlatformChannel::Characteristic target(const std::string& characteristic) const
    {
        return {id, kService, characteristic};
    }

    PlatformChannel::Result connect(const std::string& deviceId)
    {
        return call("connect", [&](Reply reply) { channel->connect(deviceId, std::move(reply)); });
    }
    PlatformChannel::Result discoverServices()
    {
        return call("discoverServices", [&](Reply reply) { channel->discoverServices(id, std::move(reply)); });
    }
    PlatformChannel::Result setNotifiable()
    {
        return call("setNotifiable", [&](Reply reply) {
            channel->setNotifiable(target(kNotify), PlatformChannel::NotifyMode::indication, std::move(reply));
        });
    }
    PlatformChannel::Result write(const PlatformChannel::Characteristic& characteristic, const Bytes& value)
    {
        return call("writeValue", [&](Reply reply) {
            channel->writeValue(characteristic, value, PlatformChannel::WriteMode::withoutResponse, std::move(reply));
        });
    }

    // Drops the three results; a step that fails shows up in the test that relies on it. Moving
    // the mark hides the setup events, so on a new channel fresh() starts after the three for
    // connection, services and notifiable.
    void bringUp()
    {
        connect(id);
        discoverServices();
        setNotifiable();
        seen = listener.events.size();
    }

    // Events since the last mark.
    std::vector<Event> fresh()
    {
        // The mark is an index and not an iterator, because the vector may move its elements as it
        // grows. With nothing new the range is empty.
        std::vector<Event> result(listener.events.begin() + static_cast<std::ptrdiff_t>(seen), listener.events.end());
        seen = listener.events.size();
        return result;
    }

    ConsoleCapture console;
    ManualClock clock;
    RecordingListener listener;
    std::unique_ptr<VirtualDspChannel> channel;
    // Number of events already handed out by fresh() or skipped by bringUp(); never greater than
    // listener.events.size().
    std::size_t seen = 0;
    std::string id;
};

TEST_F(Channel, IsAvailableAndTheScanFindsTheOneDevice)
{
    std::optional<bool> available;
    // This reply carries an extra bool and does not fit call(), so the check that it comes later
    // is made by hand.
    channel->isAvailable([&](const PlatformChannel::Result& result, bool answer) {
        EXPECT_TRUE(result.ok);
        available = answer;
    });
    EXPECT_FALSE(available.has_value());
    clock.runUntilIdle();
    // Fails for a missing answer as well as for false.
    EXPECT_EQ(available, true);

    EXPECT_TRUE(call("startScan", [&](Reply reply) { channel->startScan(std::move(reply)); }).ok);
    const auto found = fresh();
    // With the default settings a scan reports the device once and does not repeat it.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Event::Kind::scan);
    EXPECT_EQ(found[0].name, "KORVELL Virtual DSP");
    EXPECT_EQ(found[0].deviceId, id);
    EXPECT_TRUE(call("stopScan", [&](Reply reply) { channel->stopScan(std::move(reply)); }).ok);
    EXPECT_FALSE(channel->scanning());
}

TEST_F(Channel, WithAnIntervalTheDeviceAdvertisesAgainWhileTheScanRunsWithAMovingStrength)
{
    VirtualDspSettings settings;
    settings.rssi = -55;
    settings.advertisingInterval = std::chrono::milliseconds(1000);
    channel = std::make_unique<VirtualDspChannel>(settings);
    // The listener set in SetUp belonged to the channel just replaced.
    channel->setListener(&listener);
    channel->startScan(nullptr);
    // Advertisements fall at 0, 1000, 2000 and 3000 ms, which makes four; the extra 100 ms keeps
    // the check clear of the last one.
    clock.advance(std::chrono::milliseconds(3100));
    const auto found = fresh();
    ASSERT_EQ(found.size(), 4u) << "at once, then after 1, 2 and 3 seconds";
    std::vector<int> strengths;
    for (const Event& event : found) {
        ASSERT_EQ(event.kind, Event::Kind::scan);
        strengths.push_back(event.number);
        // The strength may move by up to 3 around the configured -55, so from -58 to -52.
        EXPECT_NEAR(double(strengths.back()), -55.0, 3.0);
    }
    EXPECT_NE(strengths[0], strengths[1]);

    // A scan started again runs one chain of advertisements, not two.
    channel->startScan(nullptr);
    // The restart at 3100 ms advertises at once and again at 4100, which is two by 4150. Had the
    // first chain gone on, its advertisement at 4000 would make three.
    clock.advance(std::chrono::milliseconds(1050));
    EXPECT_EQ(fresh().size(), 2u);
    channel->stopScan(nullptr);
    // Long enough for five more advertisements if stopping left the chain running.
    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(fresh().empty());
}

TEST_F(Channel, ConnectionSequenceAnswersWithTheEventsOfARealBackend)
{
    EXPECT_TRUE(connect(id).ok);
    // Reading the events after each step ties them to that step: each request must cause exactly
    // one event, of its own kind.
    auto got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, Event::Kind::connection);
    EXPECT_EQ(got[0].deviceId, id);
    EXPECT_EQ(got[0].state, BlueConnectionState::connected);

    EXPECT_TRUE(discoverServices().ok);
    got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, Event::Kind::services);
    EXPECT_EQ(got[0].deviceId, id);
    EXPECT_NE(std::find(got[0].services.begin(), got[0].services.end(), kService), got[0].services.end());

    EXPECT_TRUE(setNotifiable().ok);
    got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, Event::Kind::notifiable);
    EXPECT_EQ(got[0].name, kNotify);
    EXPECT_TRUE(got[0].ready);

    EXPECT_TRUE(call("disconnect", [&](Reply reply) { channel->disconnect(id, std::move(reply)); }).ok);
    got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, Event::Kind::connection);
    EXPECT_EQ(got[0].state, BlueConnectionState::disconnected);
    EXPECT_FALSE(channel->linked());
}

TEST_F(Channel, WrittenFramesReachTheDeviceAndItsAnswersComeAsValueEvents)
{
    bringUp();
    const Bytes greeting = host_bytes::v1(247, {1, 0x07, 0xE8, 1, 2, 3, 4, 5});
    // Each piece is a write of its own and the clock runs idle after it, so the device gets the
    // greeting bit by bit, as over a real link.
    for (const Bytes& piece : host_bytes::pieces(greeting))
        EXPECT_TRUE(write(target(kWrite), piece).ok);
    Bytes stream;
    for (const Event& event : fresh()) {
        ASSERT_EQ(event.kind, Event::Kind::value);
        EXPECT_EQ(event.deviceId, id);
        EXPECT_EQ(event.name, kNotify);
        // Value events need not line up with frames, so their bytes are joined first and only then
        // cut into frames.
        stream.insert(stream.end(), event.value.begin(), event.value.end());
    }
    const auto frames = host_bytes::deviceFrames(stream);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].code, 9);
    EXPECT_EQ(frames[2].version, 2);
    // The answers alone do not prove it, so the device's own state is checked as well.
    EXPECT_TRUE(channel->device().passwordAccepted());
}

TEST_F(Channel, CallsThatCannotWorkFailWithAReason)
{
    // These three run before any link exists: an unknown id is refused as such, while the right id
    // fails for lack of a connection.
    EXPECT_EQ(connect("AA:BB").error, "unknown device");
    EXPECT_EQ(discoverServices().error, "not connected");
    EXPECT_EQ(write(target(kWrite), Bytes{0xEE}).error, "not connected");
    bringUp();
    // With the link up only the target is wrong: first the characteristic, then the service around
    // a valid characteristic, then the device id.
    EXPECT_EQ(write(target(kNotify), Bytes{0xEE}).error, "unknown service or characteristic");
    EXPECT_EQ(write({id, "00001800-0000-1000-8000-00805f9b34fb", kWrite}, Bytes{0xEE}).error,
              "unknown service or characteristic");
    EXPECT_EQ(write({"AA:BB", kService, kWrite}, Bytes{0xEE}).error, "unknown device");
    // A failure goes to the console as well as to the reply.
    EXPECT_TRUE(console.contains("writeValue failed"));
}

TEST_F(Channel, ConnectingAgainWhileLinkedReportsTheLinkAgain)
{
    bringUp();
    EXPECT_TRUE(connect(id).ok);
    const auto got = fresh();
    // Exactly one event: the repeated connect neither fails nor reports a disconnect in between.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].state, BlueConnectionState::connected);
    EXPECT_TRUE(channel->linked());
}

TEST_F(Channel, DroppedLinkIsReportedAsDisconnected)
{
    bringUp();
    // No request is involved and so there is no reply to wait for; the clock is run by hand to
    // deliver the event.
    channel->dropLink();
    clock.runUntilIdle();
    const auto got = fresh();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, Event::Kind::connection);
    EXPECT_EQ(got[0].state, BlueConnectionState::disconnected);
    // And it can be connected again.
    EXPECT_TRUE(connect(id).ok);
    EXPECT_TRUE(channel->linked());
}

TEST_F(Channel, EventsOfADestroyedChannelNeverArrive)
{
    // The request is still pending when the channel goes away. Running the clock afterwards must
    // neither call this handler, which would fail the test, nor reach the listener.
    channel->connect(id, [](const PlatformChannel::Result&) { FAIL(); });
    channel.reset();
    clock.runUntilIdle();
    EXPECT_TRUE(listener.events.empty());
}

} // namespace
} // namespace korvell
