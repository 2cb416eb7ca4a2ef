/*
 * Tests the editors for sound modes, volume, delay, mute, noise, mix, phase and source: an edit
 * changes the DataCenter store, notifies listeners and leads to a frame. Continuous controls wait
 * on a 100 ms timer that reads the store when it fires, while switches and mode choices send
 * during the call. Each test edits, advances the simulated clock where a timer is involved, calls
 * flushWrites() when several frames may be queued, and then compares sent(). Frames are checked by
 * code, payload and sending time. Converted values are checked directly in the store, without any
 * frame.
 */
#include "editor_fixture.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/models/bass.h"
#include "core/models/delay.h"
#include "core/models/effect.h"
#include "core/models/equalizer.h"
#include "core/models/frequency_mix.h"
#include "core/models/mix.h"
#include "core/models/mute.h"
#include "core/models/noise.h"
#include "core/models/phase.h"
#include "core/models/source.h"
#include "core/models/volume.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"

#include <gtest/gtest.h>

namespace korvell {
namespace {

using std::chrono::milliseconds;

constexpr int kMuteCode = 3;
constexpr int kMixCode = 13;
constexpr int kNoiseCode = 14;
constexpr int kMixMaskCode = 248;

using ChannelEditorTest = EditorFixture;

TEST_F(ChannelEditorTest, DelayIsDebouncedPerOutputAndNotifiedOnce)
{
    int notified = 0;
    ListenerHandle handle = Delay::instance().addListener([&] { ++notified; });
    // 0.125 times 100 is 12.5, which rounds away from zero to 13, or 0x000D with the high byte
    // first in the payload. One call covers both outputs and notifies once, but each output gets
    // its own frame with code 32 plus its index.
    Delay::set({0, 1}, 0.125);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(DataCenter::activeMode.delays[0], 13);
    EXPECT_EQ(DataCenter::activeMode.delays[1], 13);
    advanceTo(milliseconds(99));
    EXPECT_TRUE(sent().empty());
    advanceTo(milliseconds(100));
    flushWrites();
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].at, milliseconds(100));
    EXPECT_EQ(frames[0].code, 32);
    EXPECT_EQ(frames[1].code, 33);
    EXPECT_EQ(frames[1].payload, (Bytes{0x00, 0x0D}));
}

// Later edits do not postpone a running timer; otherwise nothing would go out until the slider
// rests. The edit at 0 ms starts a timer that fires at 100, the edit made at 100 starts the next
// one, and so on up to 400, which gives four frames for 36 edits.
TEST_F(ChannelEditorTest, MasterVolumeGoesOutAtMostEveryPeriodWithTheValueAtFireTime)
{
    // The slider moves every 10 ms for 350 ms; the value at t is -30 + t/10 dB.
    for (int t = 0; t <= 350; t += 10) {
        advanceTo(milliseconds(t));
        Volume::setMaster(-30.0 + t / 10.0 + 0.7); // truncated toward zero
    }
    advanceTo(milliseconds(600));
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 4u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // At 100 ms the newest stored edit is the one from 90 ms: -30 + 9 + 0.7 = -20.3, stored as
        // -20. The cap at 360 makes the frame at 400 ms use the last edit, from 350 ms: 5.7,
        // stored as 5.
        const milliseconds at = frames[i].at;
        EXPECT_EQ(at, milliseconds(100 * (i + 1)));
        EXPECT_EQ(frames[i].code, 7);
        // The timer fires before the change made at the same instant.
        const int stored = static_cast<int>(-30.0 + (std::min<long>(at.count(), 360) - 10) / 10.0 + 0.7);
        EXPECT_EQ(static_cast<std::int8_t>(frames[i].payload[0]), stored) << "at " << at.count();
    }
    EXPECT_EQ(DataCenter::activeMode.masterVolume, 5);
}

TEST_F(ChannelEditorTest, NoiseIndexIsLimitedBeforeItKeysTheTimer)
{
    // Index 7 is limited to 2, the last gate, before the timer is looked up. Both setValue calls
    // therefore share one timer, and only the later value is sent.
    Noise::setValue(7, -40);
    Noise::setValue(2, -45.9); // same gate, same pending timer
    Noise::setTime(2, 3);      // another table
    EXPECT_EQ(DataCenter::activeMode.noises[2].value, -45);
    advanceTo(milliseconds(100));
    flushWrites();
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].code, kNoiseCode);
    // After the flag byte come a value and a time for each of the three gates. 0xD3 is -45 as a
    // signed byte, truncated from -45.9. The time 3 is already present because the frame is built
    // when the timer fires, after setTime() has stored it.
    EXPECT_EQ(frames[0].payload, (Bytes{0x00, 0xBF, 10, 0xBF, 10, 0xD3, 3}));

    platform.clearRecords();
    // Index 9 is limited to gate 2 as well. The last frame's flag byte carries both switches,
    // because the first one is already in the store.
    Noise::setOn(9, true);
    Noise::setStandby(0, true);
    EXPECT_EQ(sent().size(), 1u); // at once; the second is still queued
    flushWrites();
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[1].payload[0], 0b001100);
}

TEST_F(ChannelEditorTest, SoloMutesTheOthersAndASecondSoloMovesIt)
{
    // Output 6 is muted before the solo, so it needs no command now and must still be muted once
    // the solo ends.
    DataCenter::mutes[6] = 1;
    Mute::setSolo(3, true);
    flushWrites();
    auto frames = sent();
    ASSERT_EQ(frames.size(), 15u); // 14 others that were playing, then output 3
    // Writing the condition as i + 1 < size() leaves out the last frame, which belongs to the
    // soloed output, and does not wrap around if the list is empty.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        EXPECT_EQ(frames[i].code, kMuteCode);
        EXPECT_NE(frames[i].payload[0], 3);
        EXPECT_NE(frames[i].payload[0], 6);
        EXPECT_EQ(frames[i].payload[1], 1);
    }
    EXPECT_EQ(frames.back().payload, (Bytes{3, 0}));
    EXPECT_TRUE(Mute::instance().getSolo(3));

    platform.clearRecords();
    // Moving the solo changes only two outputs: the old one is muted and the new one plays. The
    // other fourteen are muted already and get no command.
    Mute::setSolo(5, true);
    flushWrites();
    frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].payload, (Bytes{3, 1}));
    EXPECT_EQ(frames[1].payload, (Bytes{5, 0}));
    EXPECT_FALSE(Mute::instance().getSolo(3));
    EXPECT_TRUE(Mute::instance().getSolo(5));

    // Solo off puts back the mutes of before the first solo: only output 6
    // was muted. Output 5 already plays and 6 is already muted: no command.
    platform.clearRecords();
    Mute::setSolo(5, false);
    flushWrites();
    frames = sent();
    // Sixteen outputs less 5, which already plays, and 6, which stays muted.
    ASSERT_EQ(frames.size(), 14u);
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.code, kMuteCode);
        EXPECT_NE(frame.payload[0], 5);
        EXPECT_NE(frame.payload[0], 6);
        EXPECT_EQ(frame.payload[1], 0);
    }
    EXPECT_FALSE(Mute::instance().getSolo(5));
    for (int output = 0; output < kOutputCount; ++output)
        EXPECT_EQ(Mute::instance().get(output), output == 6) << output;
}

TEST_F(ChannelEditorTest, SoloOffRestoresTheMutesAsTheyWereEvenIfChangedMeanwhile)
{
    // The mutes are set before the solo, so they are part of the state that is restored when it
    // ends.
    DataCenter::mutes[1] = 1;
    DataCenter::mutes[2] = 1;
    Mute::setSolo(2, true); // 2 plays, every other output is muted
    Mute::set(9, false);    // the installer lets 9 play along
    flushWrites();
    platform.clearRecords();
    Mute::setSolo(2, false);
    flushWrites();
    const auto frames = sent();
    // Back to 1 and 2 muted: 2 is muted again, 9 stays playing, the others play again.
    std::vector<Bytes> payloads;
    for (const auto& frame : frames)
        payloads.push_back(frame.payload);
    // The whole list is compared, which also fixes the order: ascending by output, with 14
    // commands once 1 and 9 are left out.
    std::vector<Bytes> expected;
    for (int output = 0; output < kOutputCount; ++output) {
        if (output == 1 || output == 9)
            continue; // unchanged: 1 stays muted, 9 already plays
        expected.push_back(Bytes{static_cast<std::uint8_t>(output), static_cast<std::uint8_t>(output == 2 ? 1 : 0)});
    }
    EXPECT_EQ(payloads, expected);

    // A solo switched off with nothing to restore sends nothing.
    platform.clearRecords();
    Mute::setSolo(4, false);
    flushWrites();
    EXPECT_TRUE(sent().empty());
}

TEST_F(ChannelEditorTest, AllPlayUnmutesOnlyWhatIsMutedAndClearsEverySolo)
{
    int notified = 0;
    ListenerHandle handle = Mute::instance().addListener([&] { ++notified; });
    // The solo flag is written straight into the store with no mutes behind it. allPlay() then has
    // nothing to send, but it must still clear the flag and notify.
    DataCenter::solos[4] = true;
    Mute::allPlay();
    flushWrites();
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(Mute::instance().getSolo(4));
    EXPECT_EQ(notified, 1);

    DataCenter::mutes[2] = 1;
    DataCenter::mutes[9] = 1;
    Mute::allPlay();
    flushWrites();
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].payload, (Bytes{2, 0}));
    EXPECT_EQ(frames[1].payload, (Bytes{9, 0}));
}

TEST_F(ChannelEditorTest, SetMixIgnoresASourceAlreadyInASlot)
{
    int notified = 0;
    ListenerHandle handle = Mix::instance().addListener([&] { ++notified; });
    // A source may occupy one slot only. A duplicate is dropped completely: slot 2 keeps its
    // source, no listener runs and no frame is sent.
    Mix::setMix(2, 4); // slot 4 holds 4 by default
    flushWrites();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(DataCenter::activeMode.mixSources[2], 2);

    Mix::setMix(2, 9);
    flushWrites();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].code, kMixMaskCode);
    // The mask frame lists the sources of all six slots in order, not just the one that changed.
    EXPECT_EQ(sent()[0].payload, (Bytes{0, 1, 9, 3, 4, 5}));
    EXPECT_EQ(notified, 1);
}

TEST_F(ChannelEditorTest, RemoveMixClearsTheSlotsRoutesThenSendsTheMask)
{
    // The row is emptied first so that exactly three cells are non-zero; only those cells produce
    // a clearing command.
    DataCenter::activeMode.mixRoute[1] = {};
    for (int output : {1, 7, 9})
        DataCenter::activeMode.mixRoute[1][output] = 100;
    DataCenter::activeMode.mixInputs[1].phase = 1;
    Mix::removeMix(1);
    flushWrites();
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 4u);
    const int outputs[] = {1, 7, 9};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].code, kMixCode);
        // Slots travel as digital inputs 2 …; the phase bit stays with 0 %.
        EXPECT_EQ(frames[i].payload, (Bytes{2, 3, static_cast<std::uint8_t>(outputs[i]), 0x80}));
    }
    // The mask has to follow the route commands. The value 255 in the second position marks slot 1
    // as empty.
    EXPECT_EQ(frames[3].code, kMixMaskCode);
    EXPECT_EQ(frames[3].payload[1], 255);
    EXPECT_EQ(DataCenter::activeMode.mixRoute[1], Mix::RouteRow{});
}

TEST_F(ChannelEditorTest, RouteCellsAreDebouncedOneByOne)
{
    // Every combination of kind, input and output has its own timer. The first two calls hit the
    // same cell, so 60 replaces 40, and four edits give three frames.
    Mix::setPercentage(1, 2, 5, 40);
    Mix::setPercentage(1, 2, 5, 60);
    Mix::setPercentage(1, 2, 6, 30);
    Mix::setPercentage(7, 2, 5, 20); // unknown kind: high-level inputs
    EXPECT_EQ(DataCenter::activeMode.highRoute[2][5], 20);
    advanceTo(milliseconds(100));
    flushWrites();
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].payload, (Bytes{1, 2, 5, 60}));
    EXPECT_EQ(frames[1].payload, (Bytes{1, 2, 6, 30}));
    EXPECT_EQ(frames[2].payload, (Bytes{0, 2, 5, 20}));

    platform.clearRecords();
    // Kind 9 is unknown and falls back to kind 0, as with percentages. A phase change skips the
    // timer, so its frame is there without advancing the clock.
    Mix::setPhase(9, 3, true);
    EXPECT_TRUE(Mix::instance().phase(0, 3));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].payload[0], 0);
    EXPECT_EQ(sent()[0].payload[2], 0);
}

TEST_F(ChannelEditorTest, ChoosingTheActiveModeStillStoresReloadsRefreshesAndSends)
{
    int equalizerNotified = 0;
    int bassNotified = 0;
    // Starts at -1 so that a published payload of 0 can be told apart from no message at all.
    int published = -1;
    ListenerHandle eq = Equalizer::instance().addListener([&] { ++equalizerNotified; });
    ListenerHandle bass = Bass::instance().addListener([&] { ++bassNotified; });
    const auto subscription = TopicBus::instance().subscribe(topics::kDataUpdated, [&](int payload) { published = payload; });

    // The edit exists only in the active copy. Choosing mode 0 again must store that copy before
    // reloading the mode, or -500 would be overwritten.
    DataCenter::activeMode.volumes[0] = -500;
    Effect::set(0);
    // The callback refers to a local variable, so the subscription is ended before the test
    // returns.
    TopicBus::instance().unsubscribe(subscription);
    flushWrites();
    EXPECT_EQ(DataCenter::modes[0].volumes[0], -500);
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -500);
    EXPECT_EQ(equalizerNotified, 1);
    EXPECT_EQ(bassNotified, 1);
    EXPECT_EQ(published, 0);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].code, 1);
    EXPECT_EQ(sent()[0].payload, (Bytes{0}));
}

TEST_F(ChannelEditorTest, ChoosingAnotherModeKeepsTheEditsOfTheOneLeft)
{
    DataCenter::modes[2].volumes[0] = -1000;
    DataCenter::activeMode.volumes[0] = -500;
    // The order inside the call matters: the edited copy goes back to mode 0 first, and only then
    // is mode 2 loaded over it.
    Effect::set(2);
    flushWrites();
    EXPECT_EQ(DataCenter::modes[0].volumes[0], -500);
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -1000);
    EXPECT_EQ(DataCenter::activeIndex, 2);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].payload, (Bytes{2}));
}

TEST_F(ChannelEditorTest, PendingTimerSendsTheValueOfTheModeSwitchedTo)
{
    DataCenter::modes[1].volumes[0] = -1000;
    // Starts the timer while mode 0 is active; the switch to mode 1 happens before it fires.
    Volume::setOutput(0, -3.0);
    Effect::set(1);
    flushWrites();
    platform.clearRecords();
    advanceTo(milliseconds(100));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].code, 16);
    // 0xD8 is -40 as a signed byte, which is mode 1's -1000 divided by 25. The timer keeps no
    // value of its own, so the -3 dB entered in mode 0 is not sent.
    EXPECT_EQ(sent()[0].payload, (Bytes{0xD8}));
}

TEST_F(ChannelEditorTest, SaveToStoresMarksAndNotifiesWithoutSending)
{
    int notified = 0;
    ListenerHandle handle = Effect::instance().addListener([&] { ++notified; });
    DataCenter::activeMode.delays[4] = 77;
    Effect::saveTo(3);
    flushWrites();
    EXPECT_EQ(DataCenter::modes[3], DataCenter::activeMode);
    // Saved modes are kept as a bit mask, and slot 3 sets bit 3. The active index stays at 0,
    // because saving does not switch modes.
    EXPECT_EQ(DataCenter::savedModes, 0b1000);
    EXPECT_EQ(DataCenter::activeIndex, 0);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ChannelEditorTest, ImmediateEditorsSendDuringTheCall)
{
    int phaseNotified = 0;
    ListenerHandle handle = Phase::instance().addListener([&] { ++phaseNotified; });
    // Two outputs in one call give one notification but two frames, with codes 50 and 51.
    Phase::set({2, 3}, true);
    EXPECT_EQ(phaseNotified, 1);
    Source::set(3);
    Mute::set(8, true);
    FrequencyMix::newTurn(true);
    FrequencyMix::setFront(40.9);
    flushWrites();
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[0].code, 50);
    EXPECT_EQ(frames[1].code, 51);
    EXPECT_EQ(frames[1].payload, (Bytes{1}));
    EXPECT_EQ(frames[2].payload, (Bytes{3}));
    EXPECT_EQ(frames[3].payload, (Bytes{8, 1}));
    // Both frequency mix commands carry the complete three-byte state, so setFront() repeats the
    // leading 1. Its 40.9 is truncated to 40.
    EXPECT_EQ(frames[4].payload, (Bytes{1, 255, 255}));
    EXPECT_EQ(frames[5].payload, (Bytes{1, 40, 255}));
    // No frame may have waited for the 100 ms timer, even though most of them had to pass through
    // the write queue.
    for (const auto& frame : frames)
        EXPECT_EQ(frame.at < milliseconds(100), true);
}

// edit and stored are plain function pointers, so the lambdas in the table cannot capture anything
// and have to reach the store through statics.
struct ConversionCase {
    const char* name;
    void (*edit)();
    int (*stored)();
    int expected;
};

class ConversionTest : public EditorFixture, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, StoresTheConvertedValue)
{
    GetParam().edit();
    EXPECT_EQ(GetParam().stored(), GetParam().expected);
}

int& band(int channel, int index) { return DataCenter::activeMode.equalizers[channel][index].gain; }

INSTANTIATE_TEST_SUITE_P(
    Rows, ConversionTest,
    ::testing::Values(
        ConversionCase{"GainTinyIsZero", [] { Equalizer::setGain({0}, 2, 0.004, false); }, [] { return band(0, 2); }, 0},
        ConversionCase{"GainTinyClearsValid",
                       [] {
                           Equalizer::setGain({0}, 2, 1.0, false);
                           Equalizer::setGain({0}, 2, 0.004, false);
                       },
                       [] { return DataCenter::activeMode.equalizers[0][2].valid; }, 0},
        ConversionCase{"GainHalfAwayFromZero", [] { Equalizer::setGain({0}, 2, -0.005, false); },
                       [] { return band(0, 2); }, -1},
        ConversionCase{"GainHalfMarksValid", [] { Equalizer::setGain({0}, 2, -0.005, false); },
                       [] { return DataCenter::activeMode.equalizers[0][2].valid; }, 1},
        ConversionCase{"QTimesTen", [] { Equalizer::setQValue({0}, 2, 0.25); },
                       [] { return DataCenter::activeMode.equalizers[0][2].qValue; }, 3},
        ConversionCase{"DelayHalfAwayFromZero", [] { Delay::set({5}, 0.125); },
                       [] { return DataCenter::activeMode.delays[5]; }, 13},
        ConversionCase{"VolumeTruncated", [] { Volume::setOutput(0, -3.457); },
                       [] { return DataCenter::activeMode.volumes[0]; }, -345},
        ConversionCase{"MasterTruncated", [] { Volume::setMaster(-12.9); },
                       [] { return DataCenter::activeMode.masterVolume; }, -12},
        ConversionCase{"NoiseTimeTruncated", [] { Noise::setTime(1, 19.99); },
                       [] { return DataCenter::activeMode.noises[1].time; }, 19},
        ConversionCase{"RearTruncated", [] { FrequencyMix::setRear(-0.9); },
                       [] { return DataCenter::activeMode.frequencyMix[2]; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelEditorTest, StrayArgumentsAreRefusedWithAConsoleLine)
{
    ConsoleCapture console;
    // A copy of the whole mode lets one comparison at the end show that none of the refused calls
    // changed a field.
    const ModeModel before = DataCenter::activeMode;
    Effect::set(6);
    Effect::saveTo(-1);
    Mute::set(16, true);
    Mute::setSolo(-2, true);
    Volume::setOutput(99, 1.0);
    // A list is checked entry by entry: 20 is refused, but output 0 still gets its delay of 1.0,
    // stored as 100. It is the only edit here that takes effect.
    Delay::set({0, 20}, 1.0);
    Mix::setPercentage(3, 6, 0, 50);
    Mix::setPercentage(0, 0, 0, 101);
    Mix::removeMix(6);
    // Negative indexes are refused, whereas indexes that are too large are limited to the last
    // gate.
    Noise::setValue(-1, -60);
    Source::set(256);
    // A number this large does not fit an int, and converting it would be undefined behaviour in
    // C++, so it has to be rejected before the conversion.
    Volume::setMaster(1e300);
    // Goes well past the 100 ms period so that a timer wrongly started by a refused call would
    // show up as an extra frame.
    advanceTo(milliseconds(200));
    flushWrites();
    ASSERT_EQ(sent().size(), 1u); // output 0's delay
    EXPECT_EQ(sent()[0].code, 32);
    ModeModel expected = before;
    expected.delays[0] = 100;
    EXPECT_EQ(DataCenter::activeMode, expected);
    EXPECT_EQ(DataCenter::activeIndex, 0);
    EXPECT_EQ(DataCenter::mutes, (std::array<int, kOutputCount>{}));
    for (const char* line : {"sound mode out of range: 6", "mute output out of range: 16", "delay output out of range: 20",
                             "route input out of range: 6", "route percentage out of range: 101",
                             "mix slot out of range: 6", "noise index out of range: -1", "input source out of range: 256",
                             "master volume not usable"})
        EXPECT_TRUE(console.contains(line)) << line;
}

} // namespace
} // namespace korvell
