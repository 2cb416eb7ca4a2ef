/*
 * Exercises the Device and Bluetooth singletons against a simulated platform, then checks the
 * DataCenter statics, the frames written and the number of listener calls. State changes enter
 * through the connection topic, through injected platform events or through direct setter calls.
 * Writes are queued, so a test calls flushWrites() before it inspects them, which also gives
 * weight to a check that nothing was sent. Timed behaviour is stepped with a manual clock, and
 * date logic runs on a fixed LocalClock. Expected notification counts are exact, so each fixture
 * registers one counting listener in SetUp().
 */
#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/models/bass.h"
#include "core/models/bluetooth.h"
#include "core/models/cross_over.h"
#include "core/models/delay.h"
#include "core/models/device.h"
#include "core/models/effect.h"
#include "core/models/equalizer.h"
#include "core/models/frequency_mix.h"
#include "core/models/mix.h"
#include "core/models/mute.h"
#include "core/models/noise.h"
#include "core/models/phase.h"
#include "core/models/source.h"
#include "core/models/volume.h"
#include "core/protocol/v1/bluetooth_slave_message.h"
#include "core/protocol/v1/init_message.h"
#include "core/protocol/v1/rename_message.h"
#include "core/store/data_center.h"
#include "core/util/local_clock.h"
#include "support/core/host_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvell {
namespace {

using std::chrono::milliseconds;

class DeviceTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        Device::instance(); // follows the connection topic from its creation
        notified = 0;
        listener = Device::instance().addListener([this] { ++notified; });
    }

    // Brings the link up and forgets the notifications that took.
    void linkUp()
    {
        // Connecting notifies Device listeners too, so the counter is reset afterwards and a test
        // can expect exactly the notifications of its own edits.
        connectDevice();
        notified = 0;
    }

    static void publishConnection(int payload) { TopicBus::instance().publish(topics::kConnection, payload); }

    int notified = 0;
    ListenerHandle listener;
};

TEST_F(DeviceTest, ConnectionTopicMovesTheLinkFlags)
{
    struct Step {
        int payload;
        bool connected;
        bool initialized;
    };
    // The rows build on each other, because the flags persist between steps. Payload 1 raises
    // connected, 0 clears both flags, and 7 leaves them as the preceding 1 set them. The last row
    // sends 3 straight after 0 and shows that 3 raises only the initialized flag: in the second
    // row, connected was still true from the first.
    const std::vector<Step> steps{{1, true, false}, {3, true, true}, {0, false, false}, {1, true, false},
                                  {7, true, false}, {0, false, false}, {3, false, true}};
    for (const Step& step : steps) {
        publishConnection(step.payload);
        EXPECT_EQ(DataCenter::connected, step.connected) << "after " << step.payload;
        EXPECT_EQ(DataCenter::downloaded, step.initialized) << "after " << step.payload;
    }
}

TEST_F(DeviceTest, ReadyLinkIsGreetedWithTheHostsDateAndTime)
{
    // With the clock fixed, the LocalClock::now() in the expected message gives the same time as
    // the one in the greeting; a running clock could differ by a second.
    LocalClock::setFixed(LocalDateTime{2024, 5, 17, 9, 30, 5});
    connectDevice(kDeviceId, true);
    ASSERT_EQ(writtenFrames().size(), 1u);
    EXPECT_EQ(writtenFrames()[0], InitMessage(LocalClock::now()).build());
    EXPECT_EQ(writtenFrames()[0][1], InitMessage::kCode);
}

TEST_F(DeviceTest, NoGreetingWhenTheServiceIsMissing)
{
    transport().connect(kDeviceId);
    platform.injectConnectionState(kDeviceId, BlueConnectionState::connected);
    platform.injectServices(kDeviceId, {"0000180a-0000-1000-8000-00805f9b34fb"});
    flushWrites();
    EXPECT_TRUE(platform.writes().empty());
    // The connected flag follows the link state and not the service list, so it is true even
    // though no greeting was written.
    EXPECT_TRUE(DataCenter::connected);
}

TEST_F(DeviceTest, LinkLossClearsInitializedAndAReconnectAloneLeavesItFalse)
{
    connectDevice();
    publishConnection(3);
    // Without this precondition the later check for false would pass even if losing the link
    // cleared nothing.
    ASSERT_TRUE(DataCenter::downloaded);
    platform.injectConnectionState(kDeviceId, BlueConnectionState::disconnected);
    EXPECT_FALSE(DataCenter::connected);
    EXPECT_FALSE(DataCenter::downloaded);
    // Reconnecting raises connected only; downloaded stays false until the topic delivers another
    // 3.
    connectDevice();
    EXPECT_TRUE(DataCenter::connected);
    EXPECT_FALSE(DataCenter::downloaded);
}

TEST_F(DeviceTest, RefreshNotifiesTheParameterNotifiersInOrder)
{
    std::vector<std::string> order;
    std::vector<ListenerHandle> handles;
    // Each callback holds its name by value and the shared vector by reference. The handles are
    // collected so that they last until the end of the test.
    const auto listen = [&](auto& notifier, const char* name) {
        handles.push_back(notifier.addListener([&order, name] { order.push_back(name); }));
    };
    listen(Device::instance(), "Device");
    listen(Source::instance(), "Source");
    listen(Effect::instance(), "Effect");
    listen(Volume::instance(), "Volume");
    listen(Delay::instance(), "Delay");
    listen(Mute::instance(), "Mute");
    listen(Bass::instance(), "Bass");
    listen(Phase::instance(), "Phase");
    listen(Mix::instance(), "Mix");
    listen(Equalizer::instance(), "Equalizer");
    listen(CrossOver::instance(), "CrossOver");
    listen(Noise::instance(), "Noise");
    listen(FrequencyMix::instance(), "FrequencyMix");
    listen(Bluetooth::instance(), "Bluetooth");

    publishConnection(3);
    // FrequencyMix and Bluetooth are listened to as well but are absent here, so the comparison
    // also proves that payload 3 does not notify them and that the other twelve fire exactly once.
    EXPECT_EQ(order, (std::vector<std::string>{"Device", "Source", "Effect", "Volume", "Delay", "Mute", "Bass", "Phase",
                                               "Mix", "Equalizer", "CrossOver", "Noise"}));
}

TEST_F(DeviceTest, DisplayNamesFallBackToTheDefaults)
{
    Device& device = Device::instance();
    // Default names pair the channels: the number is index / 2 + 1, with L for even and R for odd.
    // Index 5 gives 5 / 2 + 1 = 3 and is odd, hence "3R".
    EXPECT_EQ(device.outputName(0), "1L");
    EXPECT_EQ(device.outputName(5), "3R");
    EXPECT_EQ(device.inputName(15), "8R");
    DataCenter::outputNames[5] = "Sub";
    EXPECT_EQ(device.outputName(5), "Sub");
    // The custom getters return the stored text without the default, so an unnamed channel reads
    // as an empty string there.
    EXPECT_EQ(device.customOutputName(5), "Sub");
    EXPECT_EQ(device.customInputName(5), "");
    EXPECT_EQ(device.inputName(5), "3R");
    // An index outside 0 to 15 yields an empty string rather than a default name.
    EXPECT_EQ(device.outputName(16), "");
    EXPECT_EQ(device.inputName(-1), "");
}

struct RenameCase {
    const char* typed;
    const char* stored; // nullptr: nothing changes and nothing is sent
};

// DeviceTest already is a gtest fixture, so the parameter is mixed in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DeviceRename : public DeviceTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(DeviceRename, TrimsAndSendsOnlyANonBlankName)
{
    linkUp();
    Device::instance().setInputName(2, GetParam().typed);
    Device::instance().setOutputName(3, GetParam().typed);
    flushWrites();
    // A name that is blank after trimming leaves the stored name, the listeners and the link
    // untouched.
    if (!GetParam().stored) {
        EXPECT_EQ(DataCenter::inputNames[2], "");
        EXPECT_EQ(DataCenter::outputNames[3], "");
        EXPECT_EQ(notified, 0);
        EXPECT_TRUE(platform.writes().empty());
        return;
    }
    EXPECT_EQ(DataCenter::inputNames[2], GetParam().stored);
    EXPECT_EQ(DataCenter::outputNames[3], GetParam().stored);
    EXPECT_EQ(notified, 2);
    // The first argument tells inputs (0) from outputs (1). The expected frames are built from the
    // stored names, which the checks above have already compared with the trimmed text.
    EXPECT_EQ(writtenFrames(), (std::vector<Bytes>{RenameMessage(0, 2, DataCenter::inputNames[2]).build(),
                                           RenameMessage(1, 3, DataCenter::outputNames[3]).build()}));
    // The name starts at byte 5 of the frame, and its length counts bytes, not characters: "Front
    // L" fills bytes 5 to 11. This check does not depend on RenameMessage being right.
    const Bytes frame = writtenFrames()[0];
    EXPECT_EQ(Bytes(frame.begin() + 5, frame.begin() + 5 + std::string(GetParam().stored).size()),
              Bytes(GetParam().stored, GetParam().stored + std::string(GetParam().stored).size()));
}

// Trimming has to cover more than ASCII blanks: \xE3\x80\x80 is the ideographic space in UTF-8.
// The last row checks that stripping it leaves the three-byte character behind it whole.
INSTANTIATE_TEST_SUITE_P(Texts, DeviceRename,
                         ::testing::Values(RenameCase{"   ", nullptr}, RenameCase{"", nullptr},
                                           RenameCase{" \t\xE3\x80\x80 ", nullptr}, RenameCase{"  Front L ", "Front L"},
                                           RenameCase{"Sub", "Sub"}, RenameCase{"\xE3\x80\x80\xE4\xB8\xAD ", "\xE4\xB8\xAD"}));

TEST_F(DeviceTest, RenamingAChannelThatDoesNotExistChangesNothing)
{
    linkUp();
    // Valid channels run from 0 to 15, so 16 is the first index past the end.
    Device::instance().setOutputName(16, "Nope");
    flushWrites();
    EXPECT_TRUE(platform.writes().empty());
    EXPECT_EQ(notified, 0);
}

TEST_F(DeviceTest, SlaveModeIsStoredNotifiedAndSent)
{
    linkUp();
    Device::instance().setBluetoothSlave(true);
    flushWrites();
    EXPECT_TRUE(DataCenter::bluetoothSlave);
    EXPECT_EQ(notified, 1);
    ASSERT_EQ(writtenFrames().size(), 1u);
    // Only the last two bytes change with the flag: both are 1 for on and 0 for off.
    EXPECT_EQ(writtenFrames()[0], (Bytes{0xEE, BluetoothSlaveMessage::kCode, 0x01, 0x01, 0x01}));

    // Drops the first frame so that the comparison below sees the second call's frame alone.
    platform.clearRecords();
    Device::instance().setBluetoothSlave(false);
    flushWrites();
    EXPECT_EQ(writtenFrames(), (std::vector<Bytes>{{0xEE, BluetoothSlaveMessage::kCode, 0x01, 0x00, 0x00}}));
}

TEST_F(DeviceTest, ReserveButtonsFollowTheStore)
{
    linkUp();
    Device& device = Device::instance();
    // An empty entry means the button is disabled, and its name is then nullopt instead of an
    // empty string. Index 3 is past the end of the list and counts as disabled.
    DataCenter::reserveButtons = {"Boost", "", "Night"};
    EXPECT_TRUE(device.reserveButtonEnabled(0));
    EXPECT_FALSE(device.reserveButtonEnabled(1));
    EXPECT_EQ(device.reserveButtonName(2), "Night");
    EXPECT_EQ(device.reserveButtonName(1), std::nullopt);
    EXPECT_FALSE(device.reserveButtonEnabled(3));

    Device::setReserveButtonChecked(2, true);
    EXPECT_TRUE(device.reserveButtonChecked(2));
    EXPECT_FALSE(device.reserveButtonChecked(0));
    EXPECT_EQ(notified, 1);
    // There are only three buttons, so index 5 is ignored and the count stays at 1.
    Device::setReserveButtonChecked(5, true);
    EXPECT_EQ(notified, 1);
    flushWrites();
    EXPECT_TRUE(platform.writes().empty()); // the About page sends the reserve message itself
}

TEST_F(DeviceTest, ActivationDateBeforeAnyDownload)
{
    // Without an activation date the text is all zeros and the warranty does not count as expired.
    EXPECT_EQ(Device::instance().activationDate(), "0000-00-00");
    EXPECT_FALSE(Device::instance().expired());
    DataCenter::activatedAt = LocalDateTime{2023, 6, 5, 14, 3, 0};
    EXPECT_EQ(Device::instance().activationDate(), "2023-06-05");
}

struct WarrantyCase {
    LocalDateTime activated;
    LocalDateTime lastCoveredSecond;
    LocalDateTime firstExpiredSecond;
};

class DeviceWarranty : public DeviceTest, public ::testing::WithParamInterface<WarrantyCase> {};

// The two clock settings are one second apart on either side of the limit. warrantyEnd() returns
// the first second no longer covered, and the time of day of the activation has no influence.
TEST_P(DeviceWarranty, ExpiresAtMidnightAfterTheEndDay)
{
    DataCenter::activatedAt = GetParam().activated;
    LocalClock::setFixed(GetParam().lastCoveredSecond);
    EXPECT_FALSE(Device::instance().expired());
    LocalClock::setFixed(GetParam().firstExpiredSecond);
    EXPECT_TRUE(Device::instance().expired());
    EXPECT_EQ(Device::warrantyEnd(GetParam().activated), GetParam().firstExpiredSecond);
}

// The last two rows need no rolling: 30 June 2023 plus 18 months is 30 December 2024, and 31 July
// 2023 leads to 31 January 2025, a day that exists.
INSTANTIATE_TEST_SUITE_P(
    Dates, DeviceWarranty,
    ::testing::Values(
        // Ends 15 Dec 2024 (month count lands on 0: December of the year before).
        WarrantyCase{{2023, 6, 15, 10, 0, 0}, {2024, 12, 15, 23, 59, 59}, {2024, 12, 16, 0, 0, 0}},
        // 31 Aug + 18 months = 31 Feb 2025, rolled into 3 March.
        WarrantyCase{{2023, 8, 31, 8, 0, 0}, {2025, 3, 3, 23, 59, 59}, {2025, 3, 4, 0, 0, 0}},
        // Leap year: 31 Aug 2022 -> 31 Feb 2024 -> 2 March 2024.
        WarrantyCase{{2022, 8, 31, 8, 0, 0}, {2024, 3, 2, 23, 59, 59}, {2024, 3, 3, 0, 0, 0}},
        WarrantyCase{{2023, 6, 30, 0, 0, 0}, {2024, 12, 30, 23, 59, 59}, {2024, 12, 31, 0, 0, 0}},
        WarrantyCase{{2023, 7, 31, 0, 0, 0}, {2025, 1, 31, 23, 59, 59}, {2025, 2, 1, 0, 0, 0}}));

TEST_F(DeviceTest, ImpossibleActivationDateNeverExpires)
{
    DataCenter::activatedAt = LocalDateTime{2020, 13, 1, 0, 0, 0};
    // The clock is far beyond 18 months after 2020, so a false result can only come from rejecting
    // month 13.
    LocalClock::setFixed(LocalDateTime{2100, 1, 1, 0, 0, 0});
    EXPECT_FALSE(Device::instance().expired());
}

TEST_F(DeviceTest, InitProgressFinishesOnceWhenTheFrameIsComplete)
{
    int finished = 0;
    TopicSubscription subscription(topics::kDownloadFinished, [&](int) { ++finished; });
    // The total comes first, then the amount received: 40 of 100 gives 0.4. Both calls notify
    // listeners, but only the one that reaches the total publishes the finished topic.
    Device::setDownloadProgress(100, 40);
    EXPECT_DOUBLE_EQ(DataCenter::downloadProgress, 0.4);
    EXPECT_EQ(finished, 0);
    Device::setDownloadProgress(100, 100);
    EXPECT_DOUBLE_EQ(DataCenter::downloadProgress, 1.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(notified, 2);
}

class BluetoothTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        listener = Bluetooth::instance().addListener([this] { ++notified; });
    }

    int notified = 0;
    ListenerHandle listener;
};

TEST_F(BluetoothTest, AvailableAdapterNotifies)
{
    Bluetooth::checkAvailable();
    EXPECT_FALSE(Bluetooth::available); // the answer comes later
    // Advancing by zero runs callbacks that are already due, which is how the asynchronous answer
    // arrives.
    clock.advance(milliseconds(0));
    EXPECT_TRUE(Bluetooth::available);
    EXPECT_EQ(notified, 1);
    // A positive answer must not leave a retry pending, so the query count is still 1 long after
    // the two-second delay.
    clock.advance(milliseconds(5000));
    EXPECT_EQ(platform.callCount(PlatformMethod::isAvailable), 1);
}

TEST_F(BluetoothTest, UnavailableAdapterIsAskedOnceMoreAfterTwoSeconds)
{
    platform.setAvailable(false);
    Bluetooth::checkAvailable();
    // One millisecond short of the retry; the next single step triggers it and also delivers its
    // answer.
    clock.advance(milliseconds(1999));
    EXPECT_EQ(platform.callCount(PlatformMethod::isAvailable), 1);
    EXPECT_EQ(notified, 0);
    platform.setAvailable(true);
    clock.advance(milliseconds(1));
    EXPECT_EQ(platform.callCount(PlatformMethod::isAvailable), 2);
    EXPECT_TRUE(Bluetooth::available);
    EXPECT_EQ(notified, 1);
}

TEST_F(BluetoothTest, SecondNoEndsTheCheck)
{
    platform.setAvailable(false);
    Bluetooth::checkAvailable();
    // A full minute leaves room for further retries, yet the count stops at two.
    clock.advance(milliseconds(60000));
    EXPECT_EQ(platform.callCount(PlatformMethod::isAvailable), 2);
    EXPECT_FALSE(Bluetooth::available);
    EXPECT_EQ(notified, 0);
}

TEST_F(BluetoothTest, FailedQueryCountsAsNo)
{
    // A query that fails takes the same path as a "no": one retry after two seconds, then the flag
    // stays false.
    platform.failMethod(PlatformMethod::isAvailable, "no adapter");
    Bluetooth::checkAvailable();
    clock.advance(milliseconds(2000));
    EXPECT_EQ(platform.callCount(PlatformMethod::isAvailable), 2);
    EXPECT_FALSE(Bluetooth::available);
}

TEST_F(BluetoothTest, ReadingStartsACheckOnlyWhileUnavailable)
{
    // The getter returns the current flag at once and starts a query as a side effect. Once the
    // flag is true, reading it starts no other, so the count stays at 1.
    EXPECT_FALSE(Bluetooth::instance().isAvailable());
    EXPECT_EQ(platform.callCount(PlatformMethod::isAvailable), 1);
    clock.advance(milliseconds(0));
    EXPECT_TRUE(Bluetooth::instance().isAvailable());
    EXPECT_EQ(platform.callCount(PlatformMethod::isAvailable), 1);

    // A later "no" sets the flag back.
    platform.setAvailable(false);
    // Unlike the getter, an explicit check queries even while the flag is true.
    Bluetooth::checkAvailable();
    clock.advance(milliseconds(0));
    EXPECT_FALSE(Bluetooth::available);
}

} // namespace
} // namespace korvell
