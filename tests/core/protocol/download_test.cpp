/*
 * Feeds encoded download bodies to the receiving side and checks what reaches the store, which
 * topics are announced and what the console prints. The bodies come from the test encoder, are
 * wrapped by frameV2 and mostly enter through MessageCenter::onReceive; one test calls LoadMessage
 * directly. Complete downloads go into the store and into a separate set, in both layouts. The
 * later tests patch bytes, shorten the body or alter the end of the frame, then check what was
 * kept. The store is shared static state, so loops over several bodies restore its defaults before
 * each one.
 */
#include "download_body.h"
#include "protocol_fixture.h"

#include "core/protocol/v2/load_message.h"
#include "core/util/console_capture.h"

#include <algorithm>

namespace korvell {
namespace {

using testing::DeviceState;
using Event = TopicRecorder::Event;

// Cuts the frame into pieces, the last possibly shorter, so the receiver has to join them. size
// must be above 0, or the loop would not advance.
void receiveInNotifications(const Bytes& frame, std::size_t size = 20)
{
    for (std::size_t offset = 0; offset < frame.size(); offset += size) {
        const std::size_t end = std::min(frame.size(), offset + size);
        MessageCenter::onReceive(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(offset),
                                       frame.begin() + static_cast<std::ptrdiff_t>(end)));
    }
}

// Compares field by field first, so that a failure names the field, and for filters the output and
// band, instead of just reporting two unequal modes.
void expectModesEqual(const ModeModel& actual, const ModeModel& expected)
{
    EXPECT_EQ(actual.volumes, expected.volumes);
    EXPECT_EQ(actual.delays, expected.delays);
    EXPECT_EQ(actual.phases, expected.phases);
    for (int o = 0; o < kOutputCount; ++o) {
        EXPECT_EQ(actual.crossOvers[o], expected.crossOvers[o]) << "output " << o;
        for (int b = 0; b < kBandCount; ++b)
            EXPECT_EQ(actual.equalizers[o][b], expected.equalizers[o][b]) << "output " << o << " band " << b;
    }
    EXPECT_EQ(actual.reserved, expected.reserved);
    EXPECT_EQ(actual.masterVolume, expected.masterVolume);
    EXPECT_EQ(actual.highRoute, expected.highRoute);
    EXPECT_EQ(actual.highInputs, expected.highInputs);
    EXPECT_EQ(actual.lowRoute, expected.lowRoute);
    EXPECT_EQ(actual.lowInputs, expected.lowInputs);
    EXPECT_EQ(actual.digitRoute, expected.digitRoute);
    EXPECT_EQ(actual.digitInputs, expected.digitInputs);
    EXPECT_EQ(actual.mixSources, expected.mixSources);
    EXPECT_EQ(actual.mixRoute, expected.mixRoute);
    EXPECT_EQ(actual.mixInputs, expected.mixInputs);
    EXPECT_EQ(actual.noises, expected.noises);
    EXPECT_EQ(actual.frequencyMix, expected.frequencyMix);
    // Catches a difference in anything operator== compares that the list above leaves out.
    EXPECT_TRUE(actual == expected);
}

// The parameter is the protocol version. The recorder and the console capture are members, so they
// are in place before the test body runs and are built anew for each test.
class Download : public ProtocolTest, public ::testing::WithParamInterface<int> {
protected:
    TopicRecorder recorder;
    ConsoleCapture console;
};

TEST_P(Download, EveryFieldOfTheBodyReachesTheStore)
{
    const int version = GetParam();
    const DeviceState state = testing::distinctState(version);
    const Bytes body = testing::encodeDownloadBody(state);
    // The sizes are written out as numbers and then compared with the codec's own figure. A
    // mismatch stops the test here, before a misaligned body causes a long run of misleading
    // failures.
    ASSERT_EQ(body.size(), version == 1 ? 17882u : 18495u);
    ASSERT_EQ(body.size(), LoadMessage::bodySize(version));

    receiveInNotifications(frameV2(body));

    EXPECT_EQ(DataCenter::protocolVersion, version);
    EXPECT_TRUE(DataCenter::routingEnabled);
    EXPECT_TRUE(DataCenter::forceLinked);
    EXPECT_EQ(DataCenter::activatedAt, state.activatedAt);
    EXPECT_EQ(DataCenter::mutes, state.mutes);
    EXPECT_EQ(DataCenter::tests, state.tests);
    EXPECT_EQ(DataCenter::masks, state.masks);
    EXPECT_EQ(DataCenter::eqBandCount, 31);
    // One limit serves two neighbouring outputs: outputs 6 and 7 both take pairLimits[3], which is
    // 23.
    for (int o = 0; o < kOutputCount; ++o)
        EXPECT_EQ(DataCenter::eqValidNumbers[o], state.pairLimits[o / 2]) << "output " << o;
    for (int k = 0; k < kModeCount; ++k) {
        SCOPED_TRACE("mode " + std::to_string(k));
        expectModesEqual(DataCenter::modes[k], state.modes[k]);
    }
    EXPECT_EQ(DataCenter::source, state.source);
    EXPECT_EQ(DataCenter::bluetoothSlave, state.bluetoothSlave);
    EXPECT_EQ(DataCenter::savedModes, state.savedModes);
    EXPECT_EQ(DataCenter::inputNames, state.inputNames);
    EXPECT_EQ(DataCenter::outputNames, state.outputNames);
    EXPECT_EQ(DataCenter::reserveFlags, state.reserveFlags);
    EXPECT_EQ(DataCenter::activeIndex, state.activeIndex);
    // The working mode has to be the one named by the last byte of the body, mode 4 here, not that
    // of the last record.
    EXPECT_TRUE(DataCenter::activeMode == state.modes[state.activeIndex]);

    // The whole list is compared, so an extra, missing or reordered event fails as well.
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kDownloadFinished, 0},
                                                   {topics::kConnection, 3},
                                                   {topics::kDataUpdated, 0}}));
    EXPECT_TRUE(console.contains("protocolVersion: " + std::to_string(version)));
    // These two console lines belong to the second layout and must be absent for protocol 1.
    EXPECT_EQ(console.contains("MASKS: "), version != 1);
    EXPECT_EQ(console.contains("frequencyMixMap: "), version != 1);
    // The printed offset equals the body length, which shows that reading went up to the last
    // byte.
    EXPECT_TRUE(console.contains("4 offset: " + std::to_string(body.size())));
}

// Runs the tests of this suite once per layout, including the one defined below this line.
INSTANTIATE_TEST_SUITE_P(ProtocolVersions, Download, ::testing::Values(1, 2));

// A check of the device reads the download into a set of its own: every field
// arrives there, the console's store and history stay as they were and nothing
// but the progress is announced.
TEST_P(Download, ARoutedDownloadFillsASeparateSetAndLeavesTheStoreUntouched)
{
    const int version = GetParam();
    const DeviceState state = testing::distinctState(version);
    // The download has other values for these: output 2 is "Out 14" in the state and the version
    // is 1 or 2, so a write into the store would show. They must be set before the snapshots are
    // taken.
    DataCenter::activeMode.delays[4] = 123;
    DataCenter::outputNames[2] = "Kept";
    DataCenter::protocolVersion = 7;
    const DeviceParameterSet before = DeviceParameterSet::fromStore();
    const ModeModel workingBefore = DataCenter::activeMode;

    // The outer optional tells whether the callback ran, the inner one whether it was given a set;
    // a damaged download calls back with the inner one empty.
    std::optional<std::optional<DeviceParameterSet>> checked;
    ReportApplier::instance().routeNextDownload(
        [&](std::optional<DeviceParameterSet> set) { checked = std::move(set); });
    receiveInNotifications(frameV2(testing::encodeDownloadBody(state)));

    ASSERT_TRUE(checked.has_value());
    ASSERT_TRUE(checked->has_value());
    const DeviceParameterSet& device = **checked;
    EXPECT_EQ(device.protocolVersion, version);
    EXPECT_EQ(device.outputNames, state.outputNames);
    EXPECT_EQ(device.activeIndex, state.activeIndex);
    for (int k = 0; k < kModeCount; ++k) {
        SCOPED_TRACE("mode " + std::to_string(k));
        if (version == 1) // fields the download does not carry read as the console's
            EXPECT_EQ(device.modes[k].mixSources, before.modes[k].mixSources);
        else
            expectModesEqual(device.modes[k], state.modes[k]);
    }

    const DeviceParameterSet after = DeviceParameterSet::fromStore();
    EXPECT_TRUE(after.modes == before.modes);
    EXPECT_TRUE(DataCenter::activeMode == workingBefore);
    EXPECT_EQ(after.outputNames, before.outputNames);
    EXPECT_EQ(DataCenter::protocolVersion, 7);
    EXPECT_EQ(after.activeIndex, before.activeIndex);
    EXPECT_FALSE(DataCenter::downloaded);
    // The end of the transfer is announced, but the connection and data topics stay silent because
    // the store has not changed.
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kDownloadFinished, 0}}));
    // The route serves a single download and is gone once its callback has run.
    EXPECT_FALSE(ReportApplier::instance().routing());

    // The next download goes into the store again.
    recorder.events.clear();
    receiveInNotifications(frameV2(testing::encodeDownloadBody(state)));
    EXPECT_EQ(DataCenter::outputNames, state.outputNames);
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kDownloadFinished, 0},
                                                   {topics::kConnection, 3},
                                                   {topics::kDataUpdated, 0}}));
}

// The codec alone: a download decodes into any set without the store.
TEST_F(ProtocolTest, ADownloadDecodesIntoAGivenSetWithoutTheStore)
{
    const DeviceState state = testing::distinctState(2);
    // Taken before decoding, so the comparisons below show whether decodeInto wrote to the store.
    const DeviceParameterSet stored = DeviceParameterSet::storedValues();
    const LoadMessage download(frameV2(testing::encodeDownloadBody(state)));
    DeviceParameterSet set;
    const LoadMessage::Outcome outcome = download.decodeInto(set);
    EXPECT_TRUE(outcome.complete);
    // A body longer than the fields the decoder reads would leave a remainder here.
    EXPECT_EQ(outcome.unreadBytes, 0u);
    EXPECT_EQ(set.inputNames, state.inputNames);
    EXPECT_TRUE(set.modes[3] == state.modes[3]);
    EXPECT_TRUE(DataCenter::modes == stored.modes);
    EXPECT_EQ(DataCenter::inputNames, stored.inputNames);

    Bytes cut = testing::encodeDownloadBody(state);
    // 100 bytes hold the 62-byte header and 38 bytes of the first record. Mode number and volumes
    // take 17 of these, and the 32 bytes of delays no longer fit.
    cut.resize(100);
    DeviceParameterSet partial;
    const LoadMessage::Outcome broken = LoadMessage(frameV2(cut)).decodeInto(partial);
    EXPECT_FALSE(broken.complete);
    EXPECT_FALSE(broken.error.empty());
    EXPECT_EQ(partial.protocolVersion, 2); // what was read before the fault stays
}

// Worked values at fixed offsets of a body built around the defaults.
class DownloadValues : public ProtocolTest {
protected:
    // Version 2, the missing activation date and active index 0 come from the defaults of
    // DeviceState itself.
    DeviceState state = [] {
        DeviceState s;
        for (ModeModel& mode : s.modes)
            mode = ModeModel();
        s.masks.fill(65535);
        s.pairLimits.fill(36);
        return s;
    }();

    static constexpr std::size_t kRecord = 62; // first mode record
    static constexpr std::size_t kRecordSize = 3018;

    // The frame arrives in one call, so these tests do not depend on joining pieces.
    void receive(const Bytes& body) { MessageCenter::onReceive(frameV2(body)); }
};

// Volumes and gains travel as signed steps of 25: 0xD8 is -40 and gives -1000, 0x30 is 48 and
// gives 1200. Slopes and the master volume are signed but not scaled: 0xE8 is -24, 0xF6 is -10.
TEST_F(DownloadValues, SignedBytesAndQuarterDecibelStepsAreConverted)
{
    Bytes body = testing::encodeDownloadBody(state);
    body[kRecord + 1] = 0xD8;   // mode 1, output 0 volume: -40 steps
    body[kRecord + 241] = 0x30; // mode 1, output 0, band 0 gain: 48 steps
    body[kRecord + 147] = 0xE8; // mode 1, output 0 high-pass slope
    body[kRecord + 2549] = 0xF6; // master volume
    body[54] = 24;               // pair limit of outputs 0 and 1
    receive(body);
    EXPECT_EQ(DataCenter::modes[0].volumes[0], -1000);
    EXPECT_EQ(DataCenter::modes[0].equalizers[0][0].gain, 1200);
    EXPECT_EQ(DataCenter::modes[0].crossOvers[0].highSlope, -24);
    EXPECT_EQ(DataCenter::modes[0].masterVolume, -10);
    EXPECT_EQ(DataCenter::eqValidNumbers[0], 24);
    EXPECT_EQ(DataCenter::eqValidNumbers[1], 24);
    // Output 2 belongs to the second pair, so it keeps the 36 of the prepared state.
    EXPECT_EQ(DataCenter::eqValidNumbers[2], 36);
}

TEST_F(DownloadValues, RouteBytesCarryPercentagePhaseAndAvailability)
{
    struct Case {
        std::uint8_t byte;
        int route, phase, disabled;
    };
    // 0xB2 is 128 + 50, so phase 1 and 50 percent; 0x64 has the top bit clear, so phase 0 and 100
    // percent. 0xFF must be recognised before that split, which would otherwise give phase 1 and
    // 127 percent.
    const Case cases[] = {{0xB2, 50, 1, 0}, {0xFF, 0, 0, 1}, {0x64, 100, 0, 0}};
    for (const Case& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.byte));
        // Without this, a value left by the previous case could pass for a decoded one.
        DataCenter::restoreDefaults();
        Bytes body = testing::encodeDownloadBody(state);
        // High-level input 2 on outputs 3 and 15 (the last output decides the input's flags).
        body[kRecord + 2554 + 16 * 2 + 3] = c.byte;
        body[kRecord + 2554 + 16 * 2 + 15] = c.byte;
        receive(body);
        EXPECT_EQ(DataCenter::modes[0].highRoute[2][3], c.route);
        EXPECT_EQ(DataCenter::modes[0].highInputs[2].phase, c.phase);
        EXPECT_EQ(DataCenter::modes[0].highInputs[2].disabled, c.disabled);
    }
}

TEST_F(DownloadValues, ActivationYearZeroKeepsTheStoredDate)
{
    const LocalDateTime earlier{2020, 1, 2, 3, 4, 5};
    // Set before receiving, because the prepared state has no date and its body therefore carries
    // year 0.
    DataCenter::activatedAt = earlier;
    receive(testing::encodeDownloadBody(state));
    EXPECT_EQ(DataCenter::activatedAt, earlier);

    Bytes body = testing::encodeDownloadBody(state);
    const Bytes date = fromHex("07 E7 08 06 0E 05 09");
    // Fills bytes 6 to 12: 07 E7 is 2023, then month 8, day 6 and 14:05:09, one byte each.
    std::copy(date.begin(), date.end(), body.begin() + 6);
    receive(body);
    EXPECT_EQ(DataCenter::activatedAt, (LocalDateTime{2023, 8, 6, 14, 5, 9}));
}

TEST_F(DownloadValues, RecordModeNumbersDoNotTouchTheActiveIndex)
{
    Bytes body = testing::encodeDownloadBody(state);
    // The first byte of the fourth record, at 62 + 3 * 3018 = 9116. The body is otherwise
    // complete, so its last byte still settles the index.
    body[kRecord + 3 * kRecordSize] = 200; // a mode number no mode has
    body.back() = 2;
    // Stays -1 if the topic is never announced. Reading the index inside the callback shows that
    // it is already set when subscribers hear of the connection.
    int seenIndex = -1;
    TopicSubscription subscription(topics::kConnection, [&](int) { seenIndex = DataCenter::activeIndex; });
    receive(body);
    EXPECT_EQ(seenIndex, 2);
    EXPECT_EQ(DataCenter::activeIndex, 2);
}

// The full state has active index 4 while its last record is number 5, so a failed download that
// leaves 5 shows that the final byte was not used.
class BrokenDownload : public DownloadValues {
protected:
    TopicRecorder recorder;
    ConsoleCapture console;
    DeviceState full = testing::distinctState(2);

    // Finished arriving, but reported as a failure, never as a decoded
    // download; the working set is not replaced, and the active index is the
    // last mode number the body carried.
    void expectNotAnnounced(int lastModeNumber)
    {
        EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kDownloadFinished, 0},
                                                       {topics::kDownloadFailed, topics::kDownloadIncomplete}}));
        // After a failure the index and the working mode need not belong together: the index has
        // followed the records while the working mode still has its defaults.
        EXPECT_TRUE(DataCenter::activeMode == ModeModel());
        EXPECT_EQ(DataCenter::activeIndex, lastModeNumber);
    }
};

TEST_F(BrokenDownload, ABodyEndingInTheFourthModeRecordKeepsWhatCameBefore)
{
    Bytes body = testing::encodeDownloadBody(full);
    // Mode number, volumes, delays and phases of mode 4 fit; its band masks do not.
    body.resize(kRecord + 3 * kRecordSize + 100);
    receive(body);

    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(DataCenter::modes[k] == full.modes[k]) << "mode " << k;
    EXPECT_EQ(DataCenter::modes[3].volumes, full.modes[3].volumes);
    EXPECT_EQ(DataCenter::modes[3].phases, full.modes[3].phases);
    // The 35 bytes left would hold the masks of seven outputs, yet a block that does not fit as a
    // whole is expected to leave nothing behind.
    EXPECT_EQ(DataCenter::modes[3].equalizers, ModeModel().equalizers);
    EXPECT_TRUE(DataCenter::modes[4] == ModeModel());
    EXPECT_TRUE(DataCenter::modes[5] == ModeModel());
    EXPECT_EQ(DataCenter::source, 0);
    EXPECT_EQ(DataCenter::inputNames, (std::array<std::string, kOutputCount>{}));
    EXPECT_EQ(DataCenter::reserveFlags, (std::array<bool, 3>{}));
    expectNotAnnounced(3); // the fourth record's mode number was read
    // The masks start 65 bytes into the record, at 9116 + 65 = 9181, and the body ends at 9116 +
    // 100 = 9216, which leaves 35.
    EXPECT_TRUE(console.contains("LoadMessage: band masks needs 80 bytes at offset 9181, 35 left"));
}

TEST_F(BrokenDownload, ANameThatIsNotUtf8StopsTheDecoding)
{
    Bytes body = testing::encodeDownloadBody(full);
    // The tail starts with three single bytes and 16 input names of 10 bytes, which puts the
    // output names 163 bytes into it.
    const std::size_t outputNames = kRecord + 6 * kRecordSize + 163;
    body[outputNames + 10 * 5] = 0xC3; // a lead byte followed by an ASCII letter
    // After the lead byte 0xC3, UTF-8 requires a byte from 0x80 to 0xBF, and 0x28 is outside that
    // range.
    body[outputNames + 10 * 5 + 1] = 0x28;
    receive(body);

    EXPECT_EQ(DataCenter::inputNames, full.inputNames);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(DataCenter::outputNames[i], full.outputNames[i]);
    // The bad name and those after it stay empty, and the reserve flags, which follow the names,
    // are not reached.
    for (int i = 5; i < kOutputCount; ++i)
        EXPECT_EQ(DataCenter::outputNames[i], "");
    EXPECT_EQ(DataCenter::reserveFlags, (std::array<bool, 3>{}));
    expectNotAnnounced(5);
    EXPECT_TRUE(console.contains("output name 5 is not UTF-8"));
}

TEST_F(BrokenDownload, AnActiveModeThatDoesNotExistSelectsNothing)
{
    Bytes body = testing::encodeDownloadBody(full);
    // Modes are numbered 0 to 5, so 6 is the first value out of range. As the last byte it is met
    // when the modes are already stored, and the download still counts as failed.
    body.back() = 6;
    receive(body);
    EXPECT_TRUE(DataCenter::modes[5] == full.modes[5]);
    expectNotAnnounced(5);
    EXPECT_TRUE(console.contains("active mode 6 does not exist"));
}

TEST_F(BrokenDownload, ACutShortBodyLeavesTheModeNumberOfItsLastRecord)
{
    // The second length ends on the mode number of the third record, so that single byte is enough
    // to move the index to 2. The last two lengths both come after the sixth record's number and
    // give 5.
    struct Case {
        const char* name;
        std::size_t length;
        int activeIndex;
    } cases[] = {
        {"inside the header", 30, 1},             // no record read: the index stays
        {"right after a mode number", kRecord + 2 * kRecordSize + 1, 2},
        {"inside the sixth record", kRecord + 5 * kRecordSize + 40, 5},
        {"inside the tail", kRecord + 6 * kRecordSize + 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataCenter::restoreDefaults();
        // A known start that differs from the results of the longer cases, so both a kept and a
        // changed index can be seen.
        DataCenter::activeIndex = 1;
        Bytes body = testing::encodeDownloadBody(full);
        body.resize(c.length);
        receive(body);
        EXPECT_EQ(DataCenter::activeIndex, c.activeIndex);
    }
    // A mode number no mode has is not taken.
    DataCenter::restoreDefaults();
    Bytes body = testing::encodeDownloadBody(full);
    // The number of the fifth record. Since it is refused, the index stays at 3, taken from the
    // fourth.
    body[kRecord + 4 * kRecordSize] = 9;
    body.resize(kRecord + 4 * kRecordSize + 20);
    receive(body);
    EXPECT_EQ(DataCenter::activeIndex, 3);
    EXPECT_TRUE(console.contains("mode number 9 does not exist"));
}

TEST_F(BrokenDownload, ADamagedChecksumIsAFailureNotAFinishedInitialisation)
{
    Bytes frame = frameV2(testing::encodeDownloadBody(full));
    // XOR with a value other than 0 is sure to change the byte, whatever it held, and leaves the
    // frame length as it was.
    frame.back() ^= 0x5A;
    for (std::size_t offset = 0; offset < frame.size(); offset += 20)
        MessageCenter::onReceive(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(offset),
                                       frame.begin() + static_cast<std::ptrdiff_t>(std::min(frame.size(), offset + 20))));
    // Unlike a body that is too short, a damaged frame is not announced as finished, and none of
    // it is decoded: mode 0 keeps its defaults.
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kDownloadFailed, topics::kDownloadDamaged}}));
    EXPECT_LT(DataCenter::downloadProgress, 1.0);
    EXPECT_TRUE(DataCenter::modes[0] == ModeModel());
    EXPECT_FALSE(DataCenter::downloaded);
    // The rejected bytes must leave the buffer, or the frame sent further down would be appended
    // to them.
    EXPECT_EQ(MessageCenter::bufferedSize(), 0u);

    // A check of the device reading that download learns it is not usable.
    std::optional<std::optional<DeviceParameterSet>> checked;
    ReportApplier::instance().routeNextDownload([&](std::optional<DeviceParameterSet> set) { checked = std::move(set); });
    // Drops the failure recorded above, so the empty list below shows that a routed failure goes
    // to the callback alone.
    recorder.events.clear();
    MessageCenter::onReceive(frame);
    ASSERT_TRUE(checked.has_value());
    EXPECT_FALSE(checked->has_value());
    EXPECT_TRUE(recorder.events.empty());
    // The route is released after a failure too, so it does not divert the download that follows.
    EXPECT_FALSE(ReportApplier::instance().routing());
}

} // namespace
} // namespace korvell
