/*
 * Checks the path of frames between Communicator, the Bluetooth LE transport and a fake platform
 * that records its calls. Outgoing frames are queued, cut into pieces of at most 20 bytes and
 * written on ticks of the manual clock, so a test sees further pieces only after moving the time.
 * Incoming connection states, services and values are injected into the platform and show up as
 * topics or as received messages. The transport writes only while it remembers a device, from
 * connect until that device's link is reported down.
 */
#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/protocol/v1/authenticate_message.h"
#include "core/protocol/v1/equalizer_gain_message.h"
#include "core/protocol/v1/password_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "support/core/host_fixture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace korvell {
namespace {

using std::chrono::milliseconds;

// A host frame of the given total length with recognisable payload bytes.
Bytes frameOfLength(std::size_t length, std::uint8_t code = 0x40)
{
    // The third byte holds the length without the four other bytes, so 45 gives 41 and a payload
    // of 1 to 41. The length must be at least 4 and at most 259 to fit that byte.
    Bytes frame(length);
    frame[0] = 0xEE;
    frame[1] = code;
    frame[2] = static_cast<std::uint8_t>(length - 4);
    std::iota(frame.begin() + 3, frame.end() - 1, std::uint8_t{1});
    frame.back() = 0;
    return frame;
}

std::vector<std::size_t> pieceSizes(const FakePlatformChannel& platform)
{
    std::vector<std::size_t> sizes;
    for (const auto& write : platform.writes())
        sizes.push_back(write.bytes.size());
    return sizes;
}

// Pieces are at least the pause apart, in order.
void expectPaced(const FakePlatformChannel& platform)
{
    // The comparison starts at the second write, so no write or a single one passes.
    const auto& writes = platform.writes();
    for (std::size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i].at - writes[i - 1].at, milliseconds(10)) << "piece " << i;
}

class TransportTest : public HostFixture {
protected:
    // The vector must stand before the subscription: members are destroyed in reverse order, so
    // the callback is gone before the vector it fills.
    std::vector<int> connectionTopics;
    TopicSubscription connection{topics::kConnection, [this](int payload) { connectionTopics.push_back(payload); }};
};

// A frame length and the piece sizes expected for it.
struct PieceCase {
    std::size_t frameLength;
    std::vector<std::size_t> pieces;
};

class TransportPieces : public TransportTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(TransportPieces, FrameGoesOutInPiecesOfAtMost20Bytes10msApart)
{
    connectDevice();
    const Bytes frame = frameOfLength(GetParam().frameLength);
    EXPECT_TRUE(Communicator::send(frame));
    // The first piece leaves within send; this lets the remaining ones go out.
    flushWrites();
    EXPECT_EQ(pieceSizes(platform), GetParam().pieces);
    EXPECT_EQ(platform.writtenBytes(), frame);
    expectPaced(platform);
    for (const auto& write : platform.writes())
        EXPECT_EQ(write.deviceId, kDeviceId);
}

// 45 splits into 20 + 20 + 5. A length of exactly 20 must not be followed by an empty piece, and
// 21 and 81 leave a last piece of one byte.
INSTANTIATE_TEST_SUITE_P(Lengths, TransportPieces,
                         ::testing::Values(PieceCase{45, {20, 20, 5}}, PieceCase{20, {20}}, PieceCase{4, {4}},
                                           PieceCase{21, {20, 1}}, PieceCase{81, {20, 20, 20, 20, 1}}));

TEST_F(TransportTest, EqualizerGainFrameOf81BytesGoesOutAsFourPiecesOf20AndOneOf1)
{
    connectDevice();
    ASSERT_TRUE(MessageCenter::sendMessage(EqualizerGainMessage(3, DataCenter::activeMode.equalizers[3])));
    flushWrites();
    EXPECT_EQ(pieceSizes(platform), (std::vector<std::size_t>{20, 20, 20, 20, 1}));
    // The written pieces, joined and cut again by the length in the frame, must give the one
    // message that was sent.
    ASSERT_EQ(writtenFrames().size(), 1u);
    EXPECT_EQ(writtenFrames()[0], EqualizerGainMessage(3, DataCenter::activeMode.equalizers[3]).build());
}

TEST_F(TransportTest, PiecesWaitForTheClockSoTheEventLoopRuns)
{
    connectDevice();
    Communicator::send(frameOfLength(45));
    // The first piece is written by send itself. The second waits for the full pause: nothing at 9
    // ms, written at 10 ms.
    EXPECT_EQ(pieceSizes(platform), (std::vector<std::size_t>{20}));
    EXPECT_TRUE(transport().sending());
    clock.advance(milliseconds(9));
    EXPECT_EQ(platform.writes().size(), 1u);
    clock.advance(milliseconds(1));
    EXPECT_EQ(platform.writes().size(), 2u);
}

TEST_F(TransportTest, FramesSentTogetherGoOutInOrderWithoutInterleaving)
{
    connectDevice();
    const std::vector<Bytes> frames{frameOfLength(45, 0x41), frameOfLength(30, 0x42), frameOfLength(7, 0x43)};
    for (const Bytes& frame : frames)
        Communicator::send(frame);
    // The first frame is already being sent, so only the other two count as queued.
    EXPECT_EQ(transport().queuedCount(), 2u);
    flushWrites();
    EXPECT_EQ(writtenFrames(), frames);
    // No piece holds bytes of two frames: 45 gives 20, 20, 5, then 30 gives 20, 10, and 7 goes
    // alone, although it would fit behind the 10.
    EXPECT_EQ(pieceSizes(platform), (std::vector<std::size_t>{20, 20, 5, 20, 10, 7}));
    // The second frame starts only after the last piece of the first and its pause.
    EXPECT_GE(platform.writes()[3].at - platform.writes()[2].at, milliseconds(10));
    expectPaced(platform);
    EXPECT_FALSE(transport().sending());
}

std::vector<long long> writeTimes(const FakePlatformChannel& platform)
{
    std::vector<long long> times;
    for (const auto& write : platform.writes())
        times.push_back(write.at.count());
    return times;
}

// However long a write takes, piece k of a run goes out at the first write +
// k * 10 ms: the pause is not added after the work of each piece. Frames queued
// together share the schedule (the last piece's pause is one tick).
TEST_F(TransportTest, SlowWritesKeepTheFixedSchedule)
{
    connectDevice();
    // With 3 ms spent in each write, a pause counted from the end of a write would give 0, 13, 26,
    // 39 and 52.
    platform.setWriteCost(milliseconds(3));
    Communicator::send(frameOfLength(45, 0x41));
    Communicator::send(frameOfLength(30, 0x42));
    flushWrites();
    EXPECT_EQ(writeTimes(platform), (std::vector<long long>{0, 10, 20, 30, 40}));
    expectPaced(platform);
}

// A tick that ran late (the event loop was busy) writes its piece late; the next
// piece then waits for the rest of its pause and the schedule goes on from there,
// so a stall costs its own length and two pieces are never closer than the pause.
TEST_F(TransportTest, ALateTickNeverBringsTwoPiecesCloserThanThePause)
{
    struct Case {
        long long stall;
        std::vector<long long> times;
    };
    for (const Case& c : {Case{2, {0, 11, 21, 31, 41}}, Case{6, {0, 15, 25, 35, 45}}}) {
        platform.clearRecords();
        connectDevice();
        // The clock runs on from one case to the next, so times are measured from here.
        const milliseconds start = clock.now();
        Communicator::send(frameOfLength(100));
        // Something else on the loop runs 1 ms before the first tick and takes stall ms.
        clock.startTimer(milliseconds(9), [this, c] {
            // Waiting fires nothing, so the tick due at 10 is held back. With a stall of 2 the
            // wait ends at 9 + 2 = 11 and the pieces go at 11, 21, 31 and 41; with 6 it ends at
            // 15.
            clock.waitUntil(clock.preciseNow() + milliseconds(c.stall));
        });
        flushWrites();
        std::vector<long long> times;
        for (const auto& write : platform.writes())
            times.push_back((write.at - start).count());
        EXPECT_EQ(times, c.times) << "stall " << c.stall;
        expectPaced(platform);
    }
}

TEST_F(TransportTest, ConnectionSequenceAnnouncesEachStep)
{
    ConsoleCapture console;
    transport().connect(kDeviceId);
    EXPECT_EQ(platform.methods(), (std::vector<PlatformMethod>{PlatformMethod::connect}));
    // The device is remembered as soon as connect is called, before the link is up.
    EXPECT_EQ(transport().deviceId(), kDeviceId);

    platform.injectConnectionState(kDeviceId, BlueConnectionState::connected);
    // The topic's payload tells the step: 1 when the link is up, 2 when notifications are on, 0
    // when the link is gone.
    EXPECT_EQ(connectionTopics, (std::vector<int>{1}));
    ASSERT_EQ(platform.callCount(PlatformMethod::discoverServices), 1);
    EXPECT_EQ(platform.callsTo(PlatformMethod::discoverServices)[0].deviceId, kDeviceId);

    // Two services are reported, but only the one with kServiceUuid may lead to setNotifiable,
    // hence a single call.
    platform.injectServices(kDeviceId, {"00001800-0000-1000-8000-00805f9b34fb", BluetoothLE::kServiceUuid});
    ASSERT_EQ(platform.callCount(PlatformMethod::setNotifiable), 1);
    EXPECT_EQ(platform.callsTo(PlatformMethod::setNotifiable)[0].deviceId, kDeviceId);

    platform.injectNotifiable(BluetoothLE::kNotifyCharacteristic, true);
    EXPECT_EQ(connectionTopics, (std::vector<int>{1, 2}));

    platform.injectConnectionState(kDeviceId, BlueConnectionState::disconnected);
    EXPECT_EQ(connectionTopics, (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(transport().deviceId().has_value());

    const std::string id = kDeviceId;
    const std::string service = BluetoothLE::kServiceUuid;
    const std::string notify = BluetoothLE::kNotifyCharacteristic;
    // Every service found is logged, and the line with the stars follows only for the matching
    // one. The last line says in Chinese that the connection was closed, followed by the device
    // id.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "_handleServiceDiscovery " + id + ", 00001800-0000-1000-8000-00805f9b34fb",
                                   "_handleServiceDiscovery " + id + ", " + service,
                                   "*** " + service,
                                   "_handleNotifiableChange " + notify + ", true",
                                   "断开连接：" + id,
                               }));
}

TEST_F(TransportTest, WithoutTheDspServiceIndicationsAreNeverEnabled)
{
    transport().connect(kDeviceId);
    platform.injectConnectionState(kDeviceId, BlueConnectionState::connected);
    // Neither service is kServiceUuid, so the sequence stops at step 1 and payload 2 is never
    // published.
    platform.injectServices(kDeviceId, {"00001800-0000-1000-8000-00805f9b34fb", "0000180a-0000-1000-8000-00805f9b34fb"});
    EXPECT_EQ(platform.callCount(PlatformMethod::setNotifiable), 0);
    EXPECT_EQ(connectionTopics, (std::vector<int>{1}));
}

TEST_F(TransportTest, NotifiableStateOtherThanReadyPublishesNothing)
{
    ConsoleCapture console;
    platform.injectNotifiable(BluetoothLE::kNotifyCharacteristic, false);
    platform.injectNotifiable(BluetoothLE::kNotifyCharacteristic, false);
    EXPECT_TRUE(connectionTopics.empty());
    // The change is logged even though it publishes nothing.
    EXPECT_TRUE(console.contains("_handleNotifiableChange 0000ae02-0000-1000-8000-00805f9b34fb, false"));
}

TEST_F(TransportTest, FramesAreDroppedWhileNoDeviceIsConnected)
{
    ConsoleCapture console;
    // send returns true although the frame is dropped, so its result does not say that anything
    // was written.
    EXPECT_TRUE(Communicator::send(frameOfLength(8)));
    connectDevice();
    platform.injectConnectionState(kDeviceId, BlueConnectionState::disconnected);
    EXPECT_TRUE(Communicator::send(frameOfLength(8)));
    flushWrites();
    EXPECT_TRUE(platform.writes().empty());
    EXPECT_EQ(transport().queuedCount(), 0u);
    // Dropped frames are logged as well; ee40 is the start byte and the default code of
    // frameOfLength.
    EXPECT_TRUE(console.contains("sendData: ee40"));

    // No connected state is injected here: a remembered device is enough for frames to go out.
    transport().connect(kDeviceId);
    Communicator::send(frameOfLength(8));
    flushWrites();
    EXPECT_EQ(writtenFrames(), std::vector<Bytes>{frameOfLength(8)});
}

TEST_F(TransportTest, LinkLostDuringAFrameEndsItAndTheNextLinkGetsWholeFrames)
{
    connectDevice();
    Communicator::send(frameOfLength(45, 0x41));
    Communicator::send(frameOfLength(30, 0x42));
    // Pieces go out at 0 and 10 ms, so the link is lost with the last 5 bytes of the first frame
    // unsent and the second frame still queued.
    clock.advance(milliseconds(10));
    ASSERT_EQ(platform.writes().size(), 2u);

    platform.injectConnectionState(kDeviceId, BlueConnectionState::disconnected);
    EXPECT_FALSE(transport().sending());
    EXPECT_EQ(transport().queuedCount(), 0u);
    // A tick left over from the lost link must write nothing, however far the time moves on.
    clock.advance(milliseconds(100));
    EXPECT_EQ(platform.writes().size(), 2u);

    platform.clearRecords();
    connectDevice();
    const Bytes next = frameOfLength(45, 0x44);
    Communicator::send(next);
    flushWrites();
    // Had the 5 leftover bytes survived, they would stand before this frame and the cut would not
    // give it back alone.
    EXPECT_EQ(writtenFrames(), std::vector<Bytes>{next});
    EXPECT_EQ(pieceSizes(platform), (std::vector<std::size_t>{20, 20, 5}));
}

TEST_F(TransportTest, PartOfAFrameFromALostLinkDoesNotSwallowTheNextLinksFrames)
{
    connectDevice();
    // The first bytes of a 68-byte identity report, then the link is lost.
    platform.injectValue(kDeviceId, BluetoothLE::kNotifyCharacteristic, {0xEF, 0x09, 0x40, 0x02, 0x00});
    // The length byte 0x40 announces 64 + 4 = 68 bytes and five have come, so the receiver waits
    // for 63 more. Kept across the disconnection, they would take in the 7-byte reply of the next
    // link.
    ASSERT_GT(MessageCenter::bufferedSize(), 0u);
    platform.injectConnectionState(kDeviceId, BlueConnectionState::disconnected);
    EXPECT_EQ(MessageCenter::bufferedSize(), 0u);

    std::vector<int> answers;
    TopicSubscription authenticate(topics::kAuthenticate, [&answers](int payload) { answers.push_back(payload); });
    connectDevice();
    // ReplyMessage "password needed".
    platform.injectValue(kDeviceId, BluetoothLE::kNotifyCharacteristic, {0xEF, 0xF6, 0x03, 0x01, 0x00, 0x00, 0x01});
    // The payload is 0 for "password needed"; a correct password gives 1.
    EXPECT_EQ(answers, std::vector<int>{0});
}

// The platform reports the end of a link it gave up for a new one after the new
// connect: the device being connected stays remembered, so its frames go out.
TEST_F(TransportTest, LateDisconnectionOfAnEarlierDeviceKeepsTheNewLink)
{
    connectDevice("old-device");
    transport().connect("new-device");
    platform.injectConnectionState("old-device", BlueConnectionState::disconnected);
    // The end of the old link is still announced with 0, but only the loss of the remembered
    // device may clear the device id.
    EXPECT_EQ(connectionTopics.back(), 0);
    EXPECT_EQ(transport().deviceId(), "new-device");

    platform.clearRecords();
    connectDevice("new-device");
    Communicator::send(frameOfLength(8));
    flushWrites();
    ASSERT_EQ(writtenFrames(), std::vector<Bytes>{frameOfLength(8)});
    EXPECT_EQ(platform.writes()[0].deviceId, "new-device");
}

TEST_F(TransportTest, PasswordFramesNeverReachTheConsole)
{
    ConsoleCapture console;
    connectDevice();
    // 654321 = 0x0009FBF1
    ASSERT_TRUE(MessageCenter::sendMessage(AuthenticateMessage(654321)));
    ASSERT_TRUE(MessageCenter::sendMessage(PasswordMessage(654321)));
    flushWrites();
    // Both frames must really have been written, otherwise a silent console would prove nothing.
    ASSERT_EQ(writtenFrames().size(), 2u);
    EXPECT_EQ(writtenFrames()[0], AuthenticateMessage(654321).build());
    for (const std::string& line : console.lines()) {
        // The log writes bytes as lower-case hex, so the password would appear as these digits.
        // The two labels are searched for as well, which also catches a line holding only part of
        // the number.
        EXPECT_EQ(line.find("09fbf1"), std::string::npos) << line;
        EXPECT_EQ(line.find("sendData"), std::string::npos) << line;
        EXPECT_EQ(line.find("write20Bytes"), std::string::npos) << line;
    }
}

TEST_F(TransportTest, OrdinaryFramesAreLoggedWhenQueuedAndPerPiece)
{
    connectDevice();
    ConsoleCapture console;
    Communicator::send(frameOfLength(24));
    flushWrites();
    const std::string hex = toHex(frameOfLength(24));
    // A byte takes two hex digits, so the first 20 bytes end at position 40 and the remaining 4
    // bytes are the last 8 digits.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"sendData: " + hex, "write20Bytes: " + hex.substr(0, 40),
                                                         "write20Bytes: " + hex.substr(40)}));
}

TEST_F(TransportTest, NotificationOfAnyCharacteristicReachesTheReceiver)
{
    ConsoleCapture console;
    std::vector<int> authenticate;
    TopicSubscription subscription(topics::kAuthenticate, [&](int payload) { authenticate.push_back(payload); });
    connectDevice();
    // A ReplyMessage "password correct", split over two notifications of an unexpected characteristic.
    platform.injectValue(kDeviceId, "0000ffff-0000-1000-8000-00805f9b34fb", Bytes{0xEF, 0xF6, 0x03});
    // The length byte 3 makes a frame of 3 + 4 = 7 bytes: three came before and four come now from
    // another device and characteristic. They still join into one message, because the receiver
    // looks at neither.
    platform.injectValue("other-device", BluetoothLE::kNotifyCharacteristic, Bytes{0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(authenticate, std::vector<int>{1});
    EXPECT_TRUE(console.contains("_handleValueChange " + std::string(kDeviceId) +
                                 ", 0000ffff-0000-1000-8000-00805f9b34fb, eff603"));
}

TEST_F(TransportTest, ScanResultsReachTheLatestListenerUntilItStops)
{
    std::vector<std::string> first;
    std::vector<std::string> second;
    transport().startScan([&](const ScanResult& result) { first.push_back(result.deviceId); });
    platform.injectScanResult("DSP", "a");
    // A second scan replaces the listener of the first, so "b" reaches only the new one, and "c"
    // reaches nobody after stopListen.
    transport().startScan([&](const ScanResult& result) { second.push_back(result.deviceId); });
    platform.injectScanResult("DSP", "b");
    transport().stopListen();
    platform.injectScanResult("DSP", "c");
    EXPECT_EQ(first, std::vector<std::string>{"a"});
    EXPECT_EQ(second, std::vector<std::string>{"b"});
    EXPECT_EQ(platform.callCount(PlatformMethod::startScan), 2);
    EXPECT_FALSE(transport().listening());
}

TEST_F(TransportTest, DisconnectAsksThePlatformOnlyForARememberedDevice)
{
    transport().disconnect();
    // No device has been remembered yet, so there is nothing to ask the platform for.
    EXPECT_EQ(platform.callCount(PlatformMethod::disconnect), 0);
    transport().connect(kDeviceId);
    transport().disconnect();
    ASSERT_EQ(platform.callCount(PlatformMethod::disconnect), 1);
    EXPECT_EQ(platform.callsTo(PlatformMethod::disconnect)[0].deviceId, kDeviceId);
    // Remembered until the link itself reports that it is down.
    EXPECT_EQ(transport().deviceId(), kDeviceId);
}

TEST_F(TransportTest, IsTheCurrentCommunicator) { EXPECT_EQ(Communicator::current(), &transport()); }

TEST(FrameSplitting, CutsByStartByteAndLength)
{
    const Bytes v1{0xEE, 0x05, 0x01, 0x02, 0x02};
    const Bytes v2{0xFA, 0x00, 0x03, 0xFD, 0x02, 0x06, 0x08};
    const Bytes stream{0xEE, 0x05, 0x01, 0x02, 0x02, 0xFA, 0x00, 0x03, 0xFD, 0x02, 0x06, 0x08, 0x00, 0x01};
    // The length bytes 1 and 3 give frames of 1 + 4 = 5 and 3 + 4 = 7 bytes. The last two bytes
    // begin with neither start byte and come back together as a remainder, so stray output shows
    // up in a comparison instead of vanishing.
    EXPECT_EQ(HostFixture::splitFrames(stream), (std::vector<Bytes>{v1, v2, Bytes{0x00, 0x01}}));
}

} // namespace
} // namespace korvell
