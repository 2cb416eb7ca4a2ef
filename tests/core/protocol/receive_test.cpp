/*
 * Feeds raw bytes to MessageCenter::onReceive() and checks what comes out as topic events, console
 * lines, leftover buffered bytes and download progress. The receive buffer and the store are
 * shared state, so the fixture clears them around its tests, which count on starting empty. Bytes
 * arrive whole, split or joined, and the recorder notes what each accepted frame publishes, in
 * order. The last test goes past the receiver to the progress setter and resets the store itself.
 */
#include "protocol_fixture.h"

#include "core/models/device.h"
#include "core/util/console_capture.h"

#include <algorithm>
#include <cctype>

namespace korvell {
namespace {

using Event = TopicRecorder::Event;

// Start byte, code F6, length 3, three payload bytes and their checksum: seven bytes. The first
// payload byte is the status, and 0 is published as authenticate 1.
const Bytes kReplyCorrect = fromHex("EF F6 03 00 00 00 00");
// Status 1 is published as authenticate 0. The two replies differ in outcome, so a test that sends
// both can see their order.
const Bytes kReplyNeeded = fromHex("EF F6 03 01 00 00 01");

class Receive : public ProtocolTest {
protected:
    // Subscribes during construction, before SetUp() runs, so the exact event lists compared below
    // also require that the reset publishes nothing.
    TopicRecorder recorder;
    ConsoleCapture console;

    // Matching by prefix ignores the values that follow, and counting tells a line printed once
    // from one printed for every notification.
    std::size_t lineCount(std::string_view prefix) const
    {
        return static_cast<std::size_t>(std::count_if(console.lines().begin(), console.lines().end(),
                                                      [&](const std::string& line) { return line.starts_with(prefix); }));
    }
};

TEST_F(Receive, ReplyCorrectAcceptsTheConnection)
{
    MessageCenter::onReceive(kReplyCorrect);
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kAuthenticate, 1}}));
    EXPECT_TRUE(console.contains("密码正确"));
    // The logged length is that of the whole frame, not the 3 in its length byte.
    EXPECT_TRUE(console.contains("LEN: 7"));
    EXPECT_EQ(MessageCenter::bufferedSize(), 0u);
}

TEST_F(Receive, ReplyStatusesPublishTheirOutcomeAndUnknownOnesNothing)
{
    // Status 2 becomes -1 and status 3 adds nothing, so two frames must leave exactly one event.
    MessageCenter::onReceive(deviceFrame(0xF6, {2, 0, 0}));
    MessageCenter::onReceive(deviceFrame(0xF6, {3, 0, 0}));
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kAuthenticate, -1}}));
    EXPECT_TRUE(console.contains("密码错误"));
}

TEST_F(Receive, TwoFramesInOneNotificationAreDeliveredInOrder)
{
    MessageCenter::onReceive(concat({kReplyNeeded, kReplyCorrect}));
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kAuthenticate, 0}, {topics::kAuthenticate, 1}}));
}

TEST_F(Receive, ASplitFrameWaitsForItsLastByte)
{
    // The length byte is the third one, so the size of this frame is not known yet.
    MessageCenter::onReceive(fromHex("EF F6"));
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Message: none"});
    // Now the length is known, but only five of the seven bytes are here; the next call completes
    // the frame.
    MessageCenter::onReceive(fromHex("03 00 00"));
    MessageCenter::onReceive(fromHex("00 00"));
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kAuthenticate, 1}}));
}

TEST_F(Receive, StrayLeadingBytesDropEverythingInTheBuffer)
{
    // Neither notification begins with EF or FA. In the first, even the valid reply behind the
    // stray 00 is lost, unlike a reply behind a frame that starts properly and then fails.
    const Bytes notifications[] = {concat({fromHex("00"), kReplyCorrect}), fromHex("EE 03 02 02 01 03")};
    for (const Bytes& notification : notifications) {
        MessageCenter::onReceive(notification);
        EXPECT_EQ(MessageCenter::bufferedSize(), 0u);
    }
    EXPECT_TRUE(recorder.events.empty());
    // The next notification starts afresh.
    MessageCenter::onReceive(kReplyCorrect);
    EXPECT_EQ(recorder.events.size(), 1u);
}

// One frame that must be dropped. It has to begin with EF or FA, since any other first byte
// empties the buffer and would take the reply behind it along.
struct DroppedCase {
    const char* name;
    Bytes bad;
    const char* line; // console line of the failing step, or "" for none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DroppedCase.
void PrintTo(const DroppedCase& c, std::ostream* os) { *os << c.name; }

// Receive already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DroppedFrame : public Receive, public ::testing::WithParamInterface<DroppedCase> {};

// A frame that is not delivered must not hold up the frames behind it, whether
// they come in the same notification or in a later one.
TEST_P(DroppedFrame, TheNextValidFrameIsStillDelivered)
{
    // A receiver that waited for a claimed body of 16384 bytes would swallow this reply.
    MessageCenter::onReceive(concat({GetParam().bad, kReplyNeeded}));
    MessageCenter::onReceive(kReplyCorrect);
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kAuthenticate, 0}, {topics::kAuthenticate, 1}}));
    EXPECT_EQ(MessageCenter::bufferedSize(), 0u);
    // An empty text skips the check; it does not assert that nothing was printed.
    if (*GetParam().line)
        EXPECT_TRUE(console.contains(GetParam().line));
}

// A version-2 body counts the payload and its checksum, so 2 is the least. The head checksum is
// the low byte of the sum of the first three bytes: FA + 40 + 00 = 13A gives 3A. The cases with an
// oversized body carry a correct one, so the length and code alone must get them dropped.
INSTANTIATE_TEST_SUITE_P(
    Resync, DroppedFrame,
    ::testing::Values(DroppedCase{"v1 wrong checksum", fromHex("EF F6 03 01 00 00 07"), "checksum error: 1"},
                      DroppedCase{"v1 unknown code", deviceFrame(0x42, {1, 2, 3}), ""},
                      DroppedCase{"report longer than its layout", deviceFrame(0xF6, {0, 0, 0, 0}),
                                  "length mismatch: ReplyMessage carries 4 bytes, expected 3"},
                      DroppedCase{"report shorter than its layout", deviceFrame(0x09, {2, 0}),
                                  "length mismatch: DeviceMessage carries 2 bytes, expected 64"},
                      DroppedCase{"v2 wrong head checksum", fromHex("FA 00 02 00 01 01"), "v2: head checksum !="},
                      DroppedCase{"v2 wrong payload checksum", fromHex("FA 00 02 FC 01 07"),
                                  "v2: payload checksum  != 1 != 7"},
                      DroppedCase{"v2 unknown code", frameV2({9, 1, 2}), ""},
                      DroppedCase{"v2 empty body", fromHex("FA 00 00 FA"), "v2: body length 0 < 2"},
                      // False header matches in stray bytes: judged by the code at once, not after 64 KiB.
                      DroppedCase{"v2 acknowledgement of 16 KiB", fromHex("FA 40 00 3A 01"),
                                  "v2: body length 16384 cannot be right for code 1"},
                      DroppedCase{"v2 download longer than any layout", fromHex("FA FF F0 E9 00 02"),
                                  "v2: body length 65520 cannot be right for code 0"},
                      DroppedCase{"v2 download longer than its protocol s layout", fromHex("FA 48 40 82 00 01"),
                                  "v2: body length 18496 cannot be right for code 0"},
                      DroppedCase{"v2 unknown code with a long body", fromHex("FA 40 00 3A 09 11"), ""}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must remain
        // distinct after the replacement. The cast matters because isalnum() is undefined for
        // negative values.
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST_F(Receive, VersionTwoAcknowledgementPublishesTheImportTopicWithoutProgress)
{
    int redraws = 0;
    // Locals are destroyed in reverse order, so the handle goes before the counter that its
    // listener captures by reference.
    const ListenerHandle handle = Device::instance().addListener([&] { ++redraws; });
    MessageCenter::onReceive(fromHex("FA 00 02 FC 01 01"));
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kImport, 1}}));
    EXPECT_TRUE(console.contains("AckMessageV2 1"));
    EXPECT_EQ(redraws, 0);
}

TEST_F(Receive, AVersionTwoHeaderOfThreeBytesWaits)
{
    // The head checksum is the fourth byte, so nothing can be verified yet. It comes next as FC,
    // which is FA + 00 + 02.
    MessageCenter::onReceive(fromHex("FA 00 02"));
    EXPECT_TRUE(console.contains("v2: data.length < Message.minLength"));
    EXPECT_EQ(MessageCenter::bufferedSize(), 3u);
    MessageCenter::onReceive(fromHex("FC 01 01"));
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kImport, 1}}));
}

TEST_F(Receive, DownloadProgressMovesWithEveryNotificationAndFinishesOnce)
{
    // A download frame whose body is too short to decode: progress depends on the frame alone.
    Bytes payload(395, 0x11);
    // Code 0 marks a download. Four header bytes, 395 of payload and one checksum make the 400
    // asserted below.
    payload[0] = 0;
    const Bytes frame = frameV2(payload);
    ASSERT_EQ(frame.size(), 400u);

    std::vector<double> progress;
    const ListenerHandle handle = Device::instance().addListener([&] { progress.push_back(DataCenter::downloadProgress); });
    // The step must divide the frame size, or the last slice would run past the end; 400 / 10
    // gives 40 notifications.
    for (std::size_t offset = 0; offset < frame.size(); offset += 10)
        MessageCenter::onReceive(Bytes(frame.begin() + offset, frame.begin() + offset + 10));

    // From the first notification: it already brings the fifth byte.
    ASSERT_EQ(progress.size(), 40u);
    // The first value is 10 / 400 = 0.025 and the last is 400 / 400 = 1.
    for (std::size_t i = 0; i < progress.size(); ++i)
        EXPECT_DOUBLE_EQ(progress[i], (i + 1) * 10 / 400.0);
    // Counting equal events ignores anything else that the undecodable body may publish.
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), Event{topics::kDownloadFinished, 0}), 1);
    // All notifications but the fortieth leave the frame incomplete.
    EXPECT_EQ(lineCount("v2: length <"), 39u);
    EXPECT_EQ(MessageCenter::bufferedSize(), 0u);
}

TEST_F(Receive, ProgressStartsWithTheFifthByte)
{
    int redraws = 0;
    const ListenerHandle handle = Device::instance().addListener([&] { ++redraws; });
    // Length 01 00 is 256, which with four header bytes makes a frame of 260. The code is the
    // fifth byte, so until it arrives a download cannot be told from another message.
    MessageCenter::onReceive(fromHex("FA 01 00 FB"));
    EXPECT_EQ(redraws, 0);
    MessageCenter::onReceive(fromHex("00"));
    EXPECT_EQ(redraws, 1);
    EXPECT_DOUBLE_EQ(DataCenter::downloadProgress, 5.0 / 260);
}

TEST_F(Receive, ADownloadFollowedByAnotherFrameInOneNotificationStillFinishes)
{
    Bytes payload(20, 0);
    const Bytes frame = frameV2(payload);
    // The buffer receives 25 + 7 = 32 bytes. Progress must be measured against the 25 of the
    // download, or it would pass 1.
    MessageCenter::onReceive(concat({frame, kReplyCorrect}));
    EXPECT_DOUBLE_EQ(DataCenter::downloadProgress, 1.0);
    // Only the first and last events are fixed; what decoding the zero-filled body publishes in
    // between is left open.
    EXPECT_EQ(recorder.events.front(), (Event{topics::kDownloadFinished, 0}));
    EXPECT_EQ(recorder.events.back(), (Event{topics::kAuthenticate, 1}));
}

TEST_F(Receive, TheDevicesGreetingHasNoEffect)
{
    MessageCenter::onReceive(deviceFrame(0x00, fromHex("01 07 E7 08 06 0E 05 09")));
    EXPECT_TRUE(recorder.events.empty());
    // The frame is recognised and logged, so the lack of effect is not that of an unknown code.
    EXPECT_TRUE(console.contains("Message: InitMessage"));
    EXPECT_TRUE(transport.sent.empty());
}

// A transport that answers inside sendData, as a device on a synchronous link could.
class EchoingTransport : public RecordingCommunicator {
public:
    // Records the frame first and then feeds the reply before returning, so onReceive() is entered
    // again while an outer call is still acting on a message.
    bool sendData(const Bytes& frame, bool secret) override
    {
        RecordingCommunicator::sendData(frame, secret);
        MessageCenter::onReceive(kReplyCorrect);
        return true;
    }
};

TEST_F(Receive, AReplyFedInWhileAMessageActsIsDeliveredOnce)
{
    // Created after the fixture's own transport, this one receives what the host sends, as the
    // count below confirms.
    EchoingTransport echoing;
    // The band-mask report makes the host answer; the answer brings a reply in.
    MessageCenter::onReceive(concat({deviceFrame(0xF9, fromHex("03 00 00 00 00 00")), kReplyNeeded}));
    ASSERT_EQ(echoing.sent.size(), 1u);
    // The status-1 reply is already buffered when the nested one arrives behind it, hence 0 before
    // 1.
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kAuthenticate, 0}, {topics::kAuthenticate, 1}}));
    EXPECT_EQ(MessageCenter::bufferedSize(), 0u);
}

// Without verbose mode a frame arriving in many notifications prints its lines
// once, not once per notification; a received download is described by its size.
TEST_F(Receive, AQuietConsoleLeavesOutThePerNotificationLines)
{
    // The setting outlives the test, so the previous value is kept and put back before the checks.
    const bool previous = setConsoleVerbose(false);
    Bytes payload(395, 0x11);
    payload[0] = 0;
    const Bytes frame = frameV2(payload);
    for (std::size_t offset = 0; offset < frame.size(); offset += 10)
        MessageCenter::onReceive(Bytes(frame.begin() + offset, frame.begin() + offset + 10));
    MessageCenter::onReceive(fromHex("EF F6"));
    MessageCenter::onReceive(fromHex("03 00 00 00 00"));
    setConsoleVerbose(previous);

    EXPECT_EQ(lineCount("v2: length <"), 0u);
    EXPECT_EQ(lineCount("Message: none"), 0u);
    EXPECT_EQ(lineCount("LEN: 400"), 1u);
    EXPECT_EQ(lineCount("Message: LoadMessage (400 bytes)"), 1u);
    // A short message is still printed in full as hexadecimal, unlike the download above.
    EXPECT_EQ(lineCount("Message: ReplyMessage eff60300000000"), 1u);
    EXPECT_EQ(recorder.events.back(), (Event{topics::kAuthenticate, 1}));
}

// Runs without the fixture, so it has to reset the store itself before checking that progress is
// 0.
TEST(DeviceProgress, RejectsImpossibleCounts)
{
    DataCenter::restoreDefaults();
    TopicRecorder recorder;
    ConsoleCapture console;
    // The first argument is the total and the second the bytes received: a total of 0 has no
    // ratio, and 11 of 10 is more than everything. Both calls must leave progress and topics
    // alone.
    Device::setDownloadProgress(0, 0);
    Device::setDownloadProgress(10, 11);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_DOUBLE_EQ(DataCenter::downloadProgress, 0.0);
    Device::setDownloadProgress(10, 10);
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kDownloadFinished, 0}}));
}

} // namespace
} // namespace korvell
