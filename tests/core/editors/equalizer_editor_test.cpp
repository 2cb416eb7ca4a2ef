/*
 * Checks how equalizer and crossover edits reach the wire: which frames go out, when, and with
 * which values. A test calls the static setters, moves the manual clock with advanceTo(), lets
 * queued pieces out with flushWrites() and compares sent() with exact codes, payloads and times.
 * The setters work on the shared store in DataCenter, and the debounced frame leaves 100 ms after
 * the first change, built from what the store holds by then. Equalizer::linkedSend() is the
 * exception, as it sends without that delay.
 */
#include "editor_fixture.h"

#include "core/models/cross_over.h"
#include "core/models/equalizer.h"
#include "core/models/selection.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvell {
namespace {

using std::chrono::milliseconds;

// These three codes address one band: the payload is channel, band, value.
constexpr int kGainCode = 224;
constexpr int kFrequencyCode = 226;
constexpr int kQValueCode = 225;
// The channel is added to these bases to form the code of a whole-channel message, so the gains of
// channel 6 go out as 64 + 6 = 70.
constexpr int kChannelGainBase = 64;
constexpr int kChannelFrequencyBase = 128;
constexpr int kChannelQBase = 112;

// The value is sent high byte first in hundredths, and the narrowing to 16 bits restores the sign:
// 0xFE 0xED gives -275.
int gainOf(const Bytes& gainPayload) { return static_cast<std::int16_t>(gainPayload[2] << 8 | gainPayload[3]); }

using EqualizerEditorTest = EditorFixture;

TEST_F(EqualizerEditorTest, DraggedGainSendsOneCommandPerPeriodWithTheLatestValue)
{
    // 30 values evenly spread over 250 ms on band 3 of output 2.
    std::vector<milliseconds> changes;
    for (int i = 0; i < 30; ++i) {
        // Integer division truncates, so the changes fall at 0, 8, 17 ms and so on up to 250.
        const milliseconds at(i * 250 / 29);
        changes.push_back(at);
        advanceTo(at);
        Equalizer::setGain({2}, 3, -10.0 + i * 0.25);
    }
    flushWrites();
    advanceTo(milliseconds(1000));

    const auto frames = sent();
    ASSERT_EQ(frames.size(), 3u);
    // Each command goes 100 ms after the first change that followed the one before.
    milliseconds expected = changes.front() + milliseconds(100);
    // The first change at 0 gives 100. The next change after that is at 103 and gives 203, then
    // the one at 206 gives 306. No change follows 306, so there is no fourth frame.
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.code, kGainCode);
        EXPECT_EQ(frame.payload[0], 2);
        EXPECT_EQ(frame.payload[1], 3);
        EXPECT_EQ(frame.at, expected);
        const auto next = std::find_if(changes.begin(), changes.end(), [&](milliseconds c) { return c > expected; });
        if (next != changes.end())
            expected = *next + milliseconds(100);
    }
    EXPECT_EQ(frames.front().at, milliseconds(100));
    // The last change must not be lost: -10.0 + 7.25 = -2.75, sent as -275.
    EXPECT_EQ(gainOf(frames.back().payload), static_cast<int>(std::lround((-10.0 + 29 * 0.25) * 100)));
}

TEST_F(EqualizerEditorTest, TwoBandsOrTwoChannelsNeverShareATimer)
{
    // One call with two channels still makes one frame per channel, both due at 100.
    Equalizer::setGain({0, 1}, 3, 2.0);
    advanceTo(milliseconds(50));
    Equalizer::setGain({0}, 4, -1.0);
    advanceTo(milliseconds(99));
    EXPECT_TRUE(sent().empty());
    advanceTo(milliseconds(100));
    flushWrites();
    advanceTo(milliseconds(200));

    const auto frames = sent();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].payload, (Bytes{0, 3, 0x00, 0xC8}));
    EXPECT_EQ(frames[1].payload, (Bytes{1, 3, 0x00, 0xC8}));
    // 0xFF9C is -100, the gain of -1.0 in hundredths. Its timer started at 50, hence the 150
    // below.
    EXPECT_EQ(frames[2].payload, (Bytes{0, 4, 0xFF, 0x9C}));
    EXPECT_EQ(frames[0].at, milliseconds(100));
    EXPECT_EQ(frames[2].at, milliseconds(150));
}

TEST_F(EqualizerEditorTest, ProtocolOneSendsTheWholeChannelForEachBandTimer)
{
    DataCenter::protocolVersion = 1;
    Equalizer::setGain({6}, 3, 1.0);
    advanceTo(milliseconds(30));
    Equalizer::setGain({6}, 4, 1.5);
    advanceTo(milliseconds(200));
    flushWrites();

    const auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    // Both frames carry both bands, because band 4 was already stored at 30 ms, before the first
    // timer fired at 100.
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.code, kChannelGainBase + 6);
        ASSERT_EQ(frame.payload.size(), 77u);
        // Bit n of the last byte stands for band n, so bands 3 and 4 give 8 + 16 = 24.
        EXPECT_EQ(frame.payload.back(), 0b11000); // bands 3 and 4 valid
    }
    EXPECT_EQ(frames[0].at, milliseconds(100));
    // Band 4's timer fires at 130; its frame waits for the five pieces of the first.
    EXPECT_EQ(frames[1].at, milliseconds(150));
}

TEST_F(EqualizerEditorTest, MessageFormIsChosenWhenTheTimerFires)
{
    Equalizer::setFrequency({4}, 9, 180);
    Equalizer::setQValue({4}, 9, 2.5);
    // Switched while both timers are pending. If the form were fixed at the time of the edit, the
    // codes below would be the single-band ones.
    DataCenter::protocolVersion = 1; // the download arrived meanwhile
    advanceTo(milliseconds(100));
    flushWrites();
    EXPECT_EQ(sentCodes(), (std::vector<int>{kChannelFrequencyBase + 4, kChannelQBase + 4}));

    platform.clearRecords();
    DataCenter::protocolVersion = 2;
    Equalizer::setFrequency({4}, 9, 200);
    Equalizer::setQValue({4}, 9, 3.0);
    advanceTo(elapsed() + milliseconds(100));
    flushWrites();
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].code, kFrequencyCode);
    // The frequency goes out unscaled, 200 being 0x00C8, while the Q value below is sent in
    // tenths, 3.0 as 30.
    EXPECT_EQ(frames[0].payload, (Bytes{4, 9, 0x00, 0xC8}));
    EXPECT_EQ(frames[1].code, kQValueCode);
    EXPECT_EQ(frames[1].payload, (Bytes{4, 9, 30}));
}

TEST_F(EqualizerEditorTest, WithoutSendOnlyTheStoreChanges)
{
    int notified = 0;
    ListenerHandle handle = Equalizer::instance().addListener([&] { ++notified; });
    Equalizer::setGain({0, 1}, 5, 3.0, false);
    Equalizer::setFrequency({0, 1}, 5, 700, false);
    advanceTo(milliseconds(500));
    EXPECT_TRUE(sent().empty());
    // One notification per call, not per channel: two calls on two channels each give 2.
    EXPECT_EQ(notified, 2);
    // The fields are valid, gain, frequency and Q. Neither call touched Q, so it keeps the 70 it
    // had.
    EXPECT_EQ(DataCenter::activeMode.equalizers[1][5], (EqualizerModel{1, 300, 700, 70}));
}

TEST_F(EqualizerEditorTest, GainKeepsTheBandsInUseWithinTheChannelLimit)
{
    DataCenter::eqValidNumbers[2] = 10;
    // Uses up all ten places of channel 2, so band 20 is the eleventh band with a non-zero gain.
    for (int band = 0; band < 10; ++band)
        Equalizer::setGain({2}, band, 1.0, false);
    Equalizer::setGain({2}, 20, -4.0, false);
    const auto& bands = DataCenter::activeMode.equalizers[2];
    // The gain is stored even without a free place; only the valid flag is held back.
    EXPECT_EQ(bands[20].gain, -400);
    EXPECT_EQ(bands[20].valid, 0);
    // A band already in use keeps its place when it changes again.
    Equalizer::setGain({2}, 9, 2.0, false);
    EXPECT_EQ(bands[9].valid, 1);
    // Freeing one makes room for the next non-zero gain.
    Equalizer::setGain({2}, 0, 0.0, false);
    EXPECT_EQ(bands[0].valid, 0);
    Equalizer::setGain({2}, 20, -4.25, false);
    EXPECT_EQ(bands[20].valid, 1);
    // Another channel keeps its own count.
    Equalizer::setGain({3}, 20, 1.0, false);
    EXPECT_EQ(DataCenter::activeMode.equalizers[3][20].valid, 1);
}

TEST_F(EqualizerEditorTest, GainWritesItsConsoleLines)
{
    ConsoleCapture console;
    DataCenter::eqValidNumbers[1] = 12;
    Equalizer::setGain({0, 1}, 3, 1.25, false);
    ASSERT_GE(console.lines().size(), 2u);
    // rfind() with position 0 tests for a prefix. The changed limit of channel 1 shows as 12
    // between its neighbours' 36.
    EXPECT_EQ(console.lines()[0].rfind("有效: [36, 12, 36", 0), 0u);
    EXPECT_EQ(console.lines()[1], "Gain: [0, 1] 3 Gain:125");
    console.clear();
    Equalizer::setGain({0, 1}, 3, 0.0, false);
    // The zero-gain line is written once for each of the two channels.
    EXPECT_EQ(std::count(console.lines().begin(), console.lines().end(), "判断: gain == 0"), 2);
    console.clear();
    Equalizer::setFrequency({0}, 3, 1000, false);
    Equalizer::setQValue({0}, 3, 7.0);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"[0] 3 Frequency:1000", "[0] 3 7.0"}));
}

TEST_F(EqualizerEditorTest, LinkedSendCopiesOntoThePartnerAndSendsOnlyWhatChanged)
{
    Selection::selectOutput(5);
    // A reference into the store: writing through it bypasses the setters, so no debounce timer
    // starts and any frame below comes from linkedSend().
    auto& five = DataCenter::activeMode.equalizers[5];
    five[2] = EqualizerModel{1, 350, five[2].frequency, five[2].qValue};
    five[7].qValue = 25;

    Equalizer::linkedSend(); // not linked: nothing happens
    flushWrites();
    EXPECT_TRUE(sent().empty());
    EXPECT_NE(DataCenter::activeMode.equalizers[4], five);

    Selection::setLinked(true);
    Equalizer::linkedSend();
    flushWrites();
    EXPECT_EQ(DataCenter::activeMode.equalizers[4], five);
    // Only a gain and a Q value differed, so no frequency message goes out. Output 5 is the source
    // and 4 the partner, which gives codes 68 and 116.
    EXPECT_EQ(sentCodes(), (std::vector<int>{kChannelGainBase + 4, kChannelQBase + 4}));
    EXPECT_EQ(sent()[0].at, milliseconds(0)); // at once, no debounce

    // The pair now agrees: nothing to copy, nothing sent.
    platform.clearRecords();
    Equalizer::linkedSend();
    flushWrites();
    EXPECT_TRUE(sent().empty());

    // Forced linking works without the toggle, from an even channel onto the odd one.
    Selection::setLinked(false);
    DataCenter::forceLinked = true;
    Selection::selectOutput(4);
    DataCenter::activeMode.equalizers[4][0].frequency = 22;
    Equalizer::linkedSend();
    flushWrites();
    EXPECT_EQ(sentCodes(), (std::vector<int>{kChannelFrequencyBase + 5}));
    EXPECT_EQ(DataCenter::activeMode.equalizers[5][0].frequency, 22);
}

TEST_F(EqualizerEditorTest, StrayChannelsAndBandsAreRefused)
{
    ConsoleCapture console;
    // A bad channel is skipped by itself; the rest of the list is still edited, which is why
    // channel 3 sends.
    Equalizer::setGain({16, 3}, 0, 1.0);
    Equalizer::setGain({0}, 36, 1.0);
    Equalizer::setQValue({-1}, 0, 1.0);
    Equalizer::setFrequency({0}, -1, 100);
    Equalizer::setGain({0}, 1, std::nan(""));
    advanceTo(milliseconds(200));
    flushWrites();
    ASSERT_EQ(sent().size(), 1u); // channel 3 alone
    EXPECT_EQ(sent()[0].payload[0], 3);
    EXPECT_TRUE(console.contains("EQ channel out of range: 16"));
    EXPECT_TRUE(console.contains("EQ band out of range: 36"));
    EXPECT_TRUE(console.contains("EQ band out of range: -1"));
    EXPECT_TRUE(console.contains("EQ gain not usable: NaN"));
    // NaN is refused before it reaches the store.
    EXPECT_EQ(DataCenter::activeMode.equalizers[0][1].gain, 0);
}

TEST_F(EqualizerEditorTest, CrossOverParametersHaveTimersOfTheirOwn)
{
    CrossOver::setHighFrequency({1}, 80);
    advanceTo(milliseconds(20));
    // Starts the slope's own timer at 20 ms. The two frequency changes after it fall into the
    // period that began at 0 and open no new one.
    CrossOver::setHighSlope({1}, -24);
    CrossOver::setHighFrequency({1}, 85);
    CrossOver::setHighFrequency({1}, 80);
    advanceTo(milliseconds(200));
    flushWrites();
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].at, milliseconds(100));
    EXPECT_EQ(frames[1].at, milliseconds(120));
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.code, 81);
        // Both frames are equal because each is built when its timer fires, and the slope was set
        // before the first did. 0x0050 is the frequency 80 and 0xE8 is -24 as a signed byte.
        EXPECT_EQ(frame.payload, (Bytes{0x01, 0x00, 0x50, 0xE8, 0x4E, 0x20, 0x00}));
    }
}

} // namespace
} // namespace korvell
