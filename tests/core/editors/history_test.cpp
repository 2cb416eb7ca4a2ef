/*
 * Checks that edits become undo steps of the right size and that undo and redo restore both the
 * store and the device. The editors' setters record their changes in History, and HistoryReplay
 * applies a step back through the editors, so its commands travel the usual send path. Most tests
 * therefore make edits, clear the traffic with settleAndForget(), undo or redo, and read the
 * resulting frames with sentAfter(). Store and history are shared static state, so SetUp() starts
 * from an empty history. Times passed to the helpers count from the start of the test and must not
 * run backwards.
 */
#include "editor_fixture.h"

#include "core/history/history.h"
#include "core/history/history_group.h"
#include "core/models/cross_over.h"
#include "core/models/device.h"
#include "core/models/edit_scope.h"
#include "core/models/effect.h"
#include "core/models/equalizer.h"
#include "core/models/history_replay.h"
#include "core/models/mix.h"
#include "core/models/mute.h"
#include "core/models/volume.h"
#include "core/store/data_center.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvell {
namespace {

using std::chrono::milliseconds;

// Message codes as they appear in SentFrame::code.
constexpr int kMuteCode = 3;
constexpr int kMixCode = 13;
constexpr int kGainCode = 224;
constexpr int kFrequencyCode = 226;
constexpr int kMixMaskCode = 248;

// Editors on a connected fake DSP with an empty history; every frame written
// after an undo or redo is what that undo or redo made the DSP hear.
class HistoryTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Comes before the listener is added, so this reset does not show up in the list the tests
        // count.
        History::reset(History::ResetReason::Download);
        _resets = History::instance().addResetListener(
            [this](History::ResetReason reason, bool hadSteps) { resets.push_back({reason, hadSteps}); });
    }

    // Lets every pending command go out, then forgets the traffic.
    void settleAndForget(milliseconds at)
    {
        // The time must lie past the debounce of the last edit, or its command would go out later
        // and be counted as traffic of the undo.
        advanceTo(at);
        flushWrites();
        platform.clearRecords();
    }

    // Returns everything written since the records were last cleared, so a second call without
    // clearing in between also returns the earlier frames.
    std::vector<SentFrame> sentAfter(milliseconds at)
    {
        advanceTo(at);
        flushWrites();
        return sent();
    }

    // One reset as the listener was told about it; the comparison lets a test check reason and
    // flag together.
    struct Reset {
        History::ResetReason reason;
        bool hadSteps;
        bool operator==(const Reset&) const = default;
    };
    std::vector<Reset> resets;

private:
    // Declared after the vector its callback fills, so it is destroyed first.
    ListenerHandle _resets;
};

int gainOf(int channel, int band) { return DataCenter::activeMode.equalizers[channel][band].gain; }

// Two edits at the given distance; how many steps they make.
struct MergeCase {
    // Printed on failure, since all cases share one loop and one expectation.
    std::string name;
    std::function<void()> first;
    std::function<void()> second;
    // Clock time between the two edits. An equalizer gain merges at 400 ms and no longer at 1000.
    milliseconds apart;
    // Undo steps left after both edits. 0 means the merged change cancelled itself out or nothing
    // changed at all.
    std::size_t steps;
};

TEST_F(HistoryTest, MergeRules)
{
    const std::vector<MergeCase> cases{
        {"wheel notches on one band within a second", [] { Equalizer::setGain({2}, 12, -3.0); },
         [] { Equalizer::setGain({2}, 12, -3.25); }, milliseconds(400), 1},
        {"the same box after a pause", [] { Equalizer::setGain({2}, 12, -3.0); },
         [] { Equalizer::setGain({2}, 12, -3.25); }, milliseconds(1000), 2},
        {"another band", [] { Equalizer::setGain({2}, 12, -3.0); }, [] { Equalizer::setGain({2}, 13, -3.0); },
         milliseconds(10), 2},
        {"another parameter of the band", [] { Equalizer::setGain({2}, 12, -3.0); },
         [] { Equalizer::setFrequency({2}, 12, 400); }, milliseconds(10), 2},
        {"toggles never merge", [] { Mute::set(4, true); }, [] { Mute::set(5, true); }, milliseconds(10), 2},
        {"a toggle and back is two steps", [] { Mute::set(4, true); }, [] { Mute::set(4, false); },
         milliseconds(10), 2},
        {"a burst that ends where it began leaves nothing", [] { Volume::setOutput(1, -2.0); },
         [] { Volume::setOutput(1, 0.0); }, milliseconds(300), 0},
        {"a value that does not change records nothing", [] { Volume::setOutput(1, 0.0); },
         [] { Volume::setOutput(1, 0.001); }, milliseconds(300), 0},
        {"a linked edit of both outputs is one step", [] { Equalizer::setGain({4, 5}, 3, 2.0); },
         [] { Equalizer::setGain({4, 5}, 3, 2.5); }, milliseconds(200), 1},
        {"slope choices do not merge", [] { CrossOver::setHighSlope({0}, -12); },
         [] { CrossOver::setHighSlope({0}, -24); }, milliseconds(200), 2},
    };
    milliseconds at{0};
    for (const MergeCase& c : cases) {
        // Puts the stored values back to their defaults, because a case left over from the one
        // before could turn an edit into no change.
        DataCenter::activeMode = ModeModel();
        DataCenter::mutes = {};
        History::reset(History::ResetReason::Download);
        // Keeps the cases 5 seconds apart on the one running clock, so timers and merge windows of
        // one case are over before the next.
        at += milliseconds(5000);
        advanceTo(at);
        c.first();
        at += c.apart;
        advanceTo(at);
        c.second();
        EXPECT_EQ(History::undoCount(), c.steps) << c.name;
    }
}

TEST_F(HistoryTest, MergedBurstUndoesToTheValueBeforeTheBurstWithOneDebouncedCommand)
{
    // Six notches 150 ms apart take 750 ms from first to last and end at -1.5, stored as -150.
    for (int notch = 1; notch <= 6; ++notch) {
        advanceTo(milliseconds(150 * notch));
        Equalizer::setGain({2}, 12, -0.25 * notch);
    }
    settleAndForget(milliseconds(2000));
    ASSERT_EQ(History::undoCount(), 1u);
    EXPECT_EQ(gainOf(2, 12), -150);

    ASSERT_TRUE(HistoryReplay::undo());
    EXPECT_EQ(gainOf(2, 12), 0);
    // The valid flag is not an edit of its own, yet it must follow the gain back to 0.
    EXPECT_FALSE(DataCenter::activeMode.equalizers[2][12].valid);
    EXPECT_EQ(History::undoCount(), 0u) << "undo records nothing";
    EXPECT_EQ(History::redoCount(), 1u);
    EXPECT_TRUE(sentAfter(milliseconds(2099)).empty()) << "the editors' debounce holds the command";
    auto frames = sentAfter(milliseconds(2100));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code, kGainCode);
    EXPECT_EQ(frames[0].payload, (Bytes{2, 12, 0x00, 0x00}));

    platform.clearRecords();
    ASSERT_TRUE(HistoryReplay::redo());
    EXPECT_EQ(gainOf(2, 12), -150);
    frames = sentAfter(milliseconds(2300));
    ASSERT_EQ(frames.size(), 1u);
    // 0xFF6A is -150 as a signed 16-bit value, the end of the burst and not one of its notches.
    EXPECT_EQ(frames[0].payload, (Bytes{2, 12, 0xFF, 0x6A}));
}

TEST_F(HistoryTest, CurveDragIsOneStepAndItsUndoSendsTheBandBack)
{
    {
        // Lives until the end of this block. The step is counted only after that, when the group
        // is closed.
        const HistoryGroup drag;
        for (int move = 1; move <= 20; ++move) {
            advanceTo(milliseconds(100 * move)); // a slow drag: far longer than the merge window
            Equalizer::setGain({7}, 20, 0.5 * move, false);
            Equalizer::setFrequency({7}, 20, 1000 + 10 * move, false);
        }
        // The loop already ended on 10.0 and 1200, so these calls change no value; they are there
        // to send the final state once.
        Equalizer::setGain({7}, 20, 10.0, true);
        Equalizer::setFrequency({7}, 20, 1200, true);
    }
    settleAndForget(milliseconds(3000));
    ASSERT_EQ(History::undoCount(), 1u);
    // The 20 moves collapse to one change per parameter, each from the value before the drag to
    // the last one.
    ASSERT_EQ(History::nextUndo()->changes.size(), 2u);

    ASSERT_TRUE(HistoryReplay::undo());
    EXPECT_EQ(gainOf(7, 20), 0);
    EXPECT_EQ(DataCenter::activeMode.equalizers[7][20].frequency, 1250) << "band 20's own frequency";
    const auto frames = sentAfter(milliseconds(3100));
    ASSERT_EQ(frames.size(), 2u);
    // Undo walks back: the frequency first, then the gain.
    EXPECT_EQ(frames[0].code, kFrequencyCode);
    // 0x04E2 is 1250, the frequency from before the drag, not that of an intermediate move.
    EXPECT_EQ(frames[0].payload, (Bytes{7, 20, 0x04, 0xE2}));
    EXPECT_EQ(frames[1].code, kGainCode);
    EXPECT_EQ(frames[1].payload, (Bytes{7, 20, 0x00, 0x00}));
}

TEST_F(HistoryTest, SoloIsUndoneWithEveryMuteItChangedAndRedoneAsIt)
{
    // Muted beforehand, so that the solo finds one output already in the state it wants and must
    // leave it out of its step.
    Mute::set(6, true);
    settleAndForget(milliseconds(100));
    Mute::setSolo(3, true);
    settleAndForget(milliseconds(200));
    // One step for the mute and one for the solo, however many mutes the solo changed.
    ASSERT_EQ(History::undoCount(), 2u);

    ASSERT_TRUE(HistoryReplay::undo());
    auto frames = sentAfter(milliseconds(300));
    // The 14 outputs the solo muted play again; 3 and 6 were not changed by it.
    ASSERT_EQ(frames.size(), 14u);
    // The payload is the output followed by its mute state, 0 for playing and 1 for muted.
    for (const SentFrame& frame : frames) {
        EXPECT_EQ(frame.code, kMuteCode);
        EXPECT_NE(frame.payload[0], 3);
        EXPECT_NE(frame.payload[0], 6);
        EXPECT_EQ(frame.payload[1], 0);
    }
    EXPECT_FALSE(Mute::instance().getSolo(3));
    EXPECT_TRUE(Mute::instance().get(6));

    platform.clearRecords();
    ASSERT_TRUE(HistoryReplay::redo());
    frames = sentAfter(milliseconds(400));
    ASSERT_EQ(frames.size(), 14u);
    for (const SentFrame& frame : frames)
        EXPECT_EQ(frame.payload[1], 1);
    EXPECT_TRUE(Mute::instance().getSolo(3));
    // The soloed output itself stays audible after the redo.
    EXPECT_FALSE(Mute::instance().get(3));
}

TEST_F(HistoryTest, SoloOffIsOneStepWithTheMutesItRestored)
{
    Mute::set(6, true);
    settleAndForget(milliseconds(100));
    Mute::setSolo(3, true);
    settleAndForget(milliseconds(200));
    Mute::setSolo(3, false); // back to only 6 muted: 14 outputs play again
    settleAndForget(milliseconds(300));
    // Muting 6, solo on and solo off make one step each.
    ASSERT_EQ(History::undoCount(), 3u);

    // Takes back the solo-off, so the solo is on again and its 14 outputs are muted again.
    ASSERT_TRUE(HistoryReplay::undo());
    auto frames = sentAfter(milliseconds(400));
    ASSERT_EQ(frames.size(), 14u);
    for (const SentFrame& frame : frames) {
        EXPECT_NE(frame.payload[0], 3);
        EXPECT_NE(frame.payload[0], 6);
        EXPECT_EQ(frame.payload[1], 1);
    }
    EXPECT_TRUE(Mute::instance().getSolo(3));

    // Switched off again, the solo still knows the mutes of before it.
    platform.clearRecords();
    // Works only if the undo also brought back the mutes remembered by the solo. Without them
    // output 6 could not be told from the 14 muted by the solo.
    Mute::setSolo(3, false);
    frames = sentAfter(milliseconds(500));
    ASSERT_EQ(frames.size(), 14u);
    for (int output = 0; output < kOutputCount; ++output)
        EXPECT_EQ(Mute::instance().get(output), output == 6) << output;
}

TEST_F(HistoryTest, RouteDropAndFreedMixSlotComeBackOnTheWire)
{
    Mix::setPercentage(Mix::kHighLevel, 2, 5, 100); // an input card dropped on output 5
    settleAndForget(milliseconds(1500));
    ASSERT_TRUE(HistoryReplay::undo());
    auto frames = sentAfter(milliseconds(1600));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code, kMixCode);
    // Input 2 and output 5 with the percentage back at 0.
    EXPECT_EQ(frames[0].payload, (Bytes{0, 2, 5, 0}));
    EXPECT_EQ(Mix::instance().percentage(Mix::kHighLevel, 2, 5), 0);

    platform.clearRecords();
    // Taken before the removal, to compare with the row that the undo restores.
    const auto row = DataCenter::activeMode.mixRoute[1];
    Mix::removeMix(1); // default slot 1 reaches six outputs
    settleAndForget(milliseconds(3200));
    ASSERT_TRUE(HistoryReplay::undo());
    EXPECT_EQ(DataCenter::activeMode.mixSources[1], 1);
    EXPECT_EQ(DataCenter::activeMode.mixRoute[1], row);
    frames = sentAfter(milliseconds(3300));
    // One mask message for the slot plus one mix message for each of its six outputs.
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[0].code, kMixMaskCode) << "the slot comes back before its routes";
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].code, kMixCode);
}

TEST_F(HistoryTest, ResetOfTheBandsAndRenamesAreUndoneWhole)
{
    Equalizer::setGain({0}, 4, 3.0);
    Equalizer::setGain({0}, 9, -6.0);
    // Leaves a long pause, so the reset stands apart from the gain edits.
    advanceTo(milliseconds(2000));
    Equalizer::resetGains({0, 1});
    Device::instance().setOutputName(0, "Tweeter L");
    settleAndForget(milliseconds(2500));
    // Two gains, one reset covering both channels, and one rename.
    ASSERT_EQ(History::undoCount(), 4u);

    ASSERT_TRUE(HistoryReplay::undo());
    EXPECT_EQ(DataCenter::outputNames[0], "") << "the first name goes back to none";
    ASSERT_TRUE(HistoryReplay::undo());
    // The second undo restores each band's own gain, 3.0 and -6.0 in hundredths, together with its
    // valid flag.
    EXPECT_EQ(gainOf(0, 4), 300);
    EXPECT_EQ(gainOf(0, 9), -600);
    EXPECT_TRUE(DataCenter::activeMode.equalizers[0][4].valid);
}

TEST_F(HistoryTest, NewEditAfterUndoDropsTheRedoAndDoesNotMerge)
{
    Volume::setOutput(0, -1.0);
    advanceTo(milliseconds(100));
    HistoryReplay::undo();
    advanceTo(milliseconds(200));
    // Only 200 ms after the first edit of the same volume, close enough to merge if that edit had
    // not been undone.
    Volume::setOutput(0, -2.0);
    EXPECT_FALSE(History::canRedo());
    EXPECT_EQ(History::undoCount(), 1u);
    HistoryReplay::undo();
    // The new step starts from 0, the value after the undo, and not from the undone -1.0.
    EXPECT_EQ(DataCenter::activeMode.volumes[0], 0);
}

TEST_F(HistoryTest, KeepsTheNewestStepsUpToItsDepth)
{
    // With 16 outputs, the first 16 calls mute each one and the next 16 unmute them, and so on.
    // Each call is then a real change; one that repeated the current state would record no step.
    for (std::size_t i = 0; i < History::kDepth + 200; ++i)
        Mute::set(static_cast<int>(i % kOutputCount), i % 32 < kOutputCount);
    EXPECT_EQ(History::undoCount(), History::kDepth);
    EXPECT_GE(History::kDepth, 500u);
}

TEST_F(HistoryTest, ModeSwitchStartsANewHistoryAndSaysWhy)
{
    Volume::setOutput(3, -4.0);
    Effect::set(2);
    EXPECT_FALSE(History::canUndo());
    EXPECT_FALSE(History::canRedo());
    ASSERT_EQ(resets.size(), 1u);
    // The flag tells whether the reset threw steps away, here the volume edit.
    EXPECT_EQ(resets[0], (Reset{History::ResetReason::ModeSwitch, true}));
    EXPECT_FALSE(HistoryReplay::undo());

    // Switching again with an empty history still reports a reset, but with nothing lost.
    Effect::set(3);
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_FALSE(resets[1].hadSteps);
}

TEST_F(HistoryTest, UndoWaitsForAnOpenGesture)
{
    Mute::set(1, true);
    History::beginGroup();
    // Refused while the group is open, and the mute step stays in place for the undo that follows
    // endGroup().
    EXPECT_FALSE(HistoryReplay::undo());
    History::endGroup();
    EXPECT_TRUE(HistoryReplay::undo());
}

// The history knows no editor: undo hands the step's fields to the applier
// last change first with their old values, redo first change first with the new.
TEST_F(HistoryTest, StepsAreHandedToTheApplierInReplayOrder)
{
    const ParameterId first{Parameter::EqGain, 0, 1};
    const ParameterId second{Parameter::EqGain, 0, 2};
    // Each change holds the field, its old value and its new value. Recorded by hand, so no editor
    // or store is involved.
    History::record({FieldChange{first, 1, 2}, FieldChange{second, 3, 4}}, false);
    std::vector<std::pair<ParameterId, ParameterValue>> applied;
    const History::FieldApplier record = [&](const ParameterId& id, const ParameterValue& value) {
        // The flag must be up during the callback and down again afterwards, as the last line of
        // the test checks.
        EXPECT_TRUE(History::applying());
        applied.emplace_back(id, value);
    };

    ASSERT_TRUE(History::undo(record));
    EXPECT_EQ(applied, (std::vector<std::pair<ParameterId, ParameterValue>>{{second, 3}, {first, 1}}));
    applied.clear();
    ASSERT_TRUE(History::redo(record));
    EXPECT_EQ(applied, (std::vector<std::pair<ParameterId, ParameterValue>>{{first, 2}, {second, 4}}));
    EXPECT_FALSE(History::applying());
}

} // namespace
} // namespace korvell
