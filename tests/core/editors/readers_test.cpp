/*
 * Checks the functions that turn raw stored values into what the screens use: scaled numbers,
 * filter orders, enabled flags and slot lookups. Each test writes straight into the global
 * DataCenter, sometimes picks an output through Selection, and then calls a reader. Because that
 * state is shared by the whole process, the fixtures put the defaults back. The last test covers
 * indexes out of range, which give a fixed fallback and a console line.
 */
#include "core/models/cross_over.h"
#include "core/models/equalizer.h"
#include "core/models/mix.h"
#include "core/models/noise.h"
#include "core/models/selection.h"
#include "core/models/source.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"

#include <gtest/gtest.h>

namespace korvell {
namespace {

// Resets both before and after each test, so neither leftovers from an earlier test nor its own
// writes can leak through the global store and selection.
class ReadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataCenter::restoreDefaults();
        Selection::reset();
    }
    void TearDown() override
    {
        DataCenter::restoreDefaults();
        Selection::reset();
    }
};

TEST_F(ReadersTest, ThirtyOneBandLayoutDisablesItsFiveBands)
{
    DataCenter::eqBandCount = 31;
    for (int band = 0; band < kBandCount; ++band) {
        // The loop compares each band with this list, so disabling one band too many fails as
        // surely as missing one.
        const bool missing = band == 1 || band == 8 || band == 15 || band == 29 || band == 30;
        EXPECT_EQ(Equalizer::isEnabled(band), !missing) << "band " << band;
    }
    EXPECT_FALSE(Equalizer::isEnabled(15));
    EXPECT_TRUE(Equalizer::isEnabled(16));
    // 30 and 32 sit right beside 31 and show that the layout is matched exactly, not as a minimum
    // or maximum.
    for (int count : {0, 36, 30, 32}) {
        DataCenter::eqBandCount = count;
        EXPECT_TRUE(Equalizer::isEnabled(15)) << "eqBandCount " << count;
    }
}

TEST_F(ReadersTest, BandReadersScaleTheStoredUnits)
{
    // The current readers take no output argument; they follow the selection, so output 6 must be
    // chosen to reach equalizers[6].
    Selection::selectOutput(6);
    // Gain is stored in hundredths and Q in tenths: -325 reads as -3.25 and 15 as 1.5, while the
    // frequency 1200 is passed through unscaled.
    DataCenter::activeMode.equalizers[6][2] = EqualizerModel{1, -325, 1200, 15};
    EXPECT_DOUBLE_EQ(Equalizer::currentGain(2), -3.25);
    EXPECT_EQ(Equalizer::currentFrequency(2), 1200);
    EXPECT_DOUBLE_EQ(Equalizer::currentQValue(2), 1.5);
}

// The order is the slope divided by -6, so -24 gives 4 and -48 gives 8. A slope outside the list,
// such as -7 or a positive 6, gives -1.
struct OrderCase {
    int slope;
    int order;
};

// Parameterized tests need their own base class, so this fixture repeats the clean-up instead of
// inheriting it from ReadersTest.
class CrossOverOrder : public ::testing::TestWithParam<OrderCase> {
protected:
    void TearDown() override
    {
        DataCenter::restoreDefaults();
        Selection::reset();
    }
};

TEST_P(CrossOverOrder, FollowsTheSlopeList)
{
    DataCenter::activeMode.crossOvers[9].highSlope = GetParam().slope;
    DataCenter::activeMode.crossOvers[9].lowSlope = GetParam().slope;
    EXPECT_EQ(CrossOver::getHighOrder(9), GetParam().order);
    EXPECT_EQ(CrossOver::getLowOrder(9), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Slopes, CrossOverOrder,
                         ::testing::Values(OrderCase{0, 0}, OrderCase{-6, 1}, OrderCase{-24, 4}, OrderCase{-36, 6},
                                           OrderCase{-48, 8}, OrderCase{-7, -1}, OrderCase{6, -1}));

TEST_F(ReadersTest, InputDisabledUsesTheMaskOfItsKind)
{
    // Kind 0 reads masks[0]; kinds 1, 2, 3 read masks[2], [3], [4]; masks[1] holds the outputs.
    DataCenter::masks = {0xFFFE, 0xFFFD, 0xFFFB, 0xFFF7, 0xFFEF, 0xFFFF, 0xFFFF, 0xFFFF};
    // A cleared bit means disabled: 0xFFFE has bit 0 clear, so input 0 is disabled and input 1 is
    // not. Likewise 0xFFFB in masks[2] disables input 2 of kind 1.
    EXPECT_TRUE(Mix::instance().isInputDisabled(0, 0));
    EXPECT_FALSE(Mix::instance().isInputDisabled(0, 1));
    EXPECT_TRUE(Mix::instance().isInputDisabled(1, 2));
    EXPECT_FALSE(Mix::instance().isInputDisabled(1, 1));
    EXPECT_TRUE(Mix::instance().isInputDisabled(3, 4));
    EXPECT_FALSE(Mix::instance().isInputDisabled(2, 1));
    EXPECT_TRUE(Mix::instance().isOutputDisabled(1));
    EXPECT_FALSE(Mix::instance().isOutputDisabled(0));
    // An unknown kind reads as the high-level inputs.
    EXPECT_TRUE(Mix::instance().isInputDisabled(9, 0));
    EXPECT_EQ(Mix::instance().inputs(9).size(), static_cast<std::size_t>(kHighInputCount));

    // The flag in the mode disables the input by itself: masks[3] now has its bits set, and input
    // 1 of kind 2 still reads as disabled.
    DataCenter::activeMode.digitInputs[1].disabled = 1;
    DataCenter::masks[3] = 0xFFFF;
    EXPECT_TRUE(Mix::instance().isInputDisabled(2, 1));
}

TEST_F(ReadersTest, MixSlotsAndSources)
{
    // Input 7 is found in slot 0. Input 1 sits in no slot and gives -1, which differs from asking
    // what slot 1 holds, here the free marker.
    DataCenter::activeMode.mixSources = {7, kMixSlotFree, 2, 3, 4, 5};
    EXPECT_EQ(Mix::instance().indexOfMix(7), 0);
    EXPECT_EQ(Mix::instance().indexOfMix(1), -1);
    EXPECT_EQ(Mix::instance().inputOfMix(1), kMixSlotFree);
    // Here a set bit enables: 0b100 has only bit 2 set, so source 2 is enabled and source 1 is
    // not.
    DataCenter::masks[5] = 0b100;
    EXPECT_TRUE(Source::instance().enabled(2));
    EXPECT_FALSE(Source::instance().enabled(1));
}

TEST_F(ReadersTest, NoiseIndexBeyondTheLastGateMeansTheLast)
{
    EXPECT_EQ(Noise::limitIndex(0), 0);
    EXPECT_EQ(Noise::limitIndex(2), 2);
    // Too high an index is clamped to 2, so value(7) below reads the -80 stored in noises[2].
    EXPECT_EQ(Noise::limitIndex(7), 2);
    DataCenter::activeMode.noises[2].value = -80;
    EXPECT_DOUBLE_EQ(Noise::instance().value(7), -80.0);
}

TEST_F(ReadersTest, StrayIndexesAreRefusedWithAConsoleLine)
{
    // Must exist before the calls below, because it collects the lines they print. The eight calls
    // are expected to leave exactly eight lines.
    ConsoleCapture console;
    EXPECT_DOUBLE_EQ(Equalizer::instance().gain(16, 0), 0.0);
    EXPECT_EQ(Equalizer::instance().frequency(0, 36), 20);
    EXPECT_FALSE(Equalizer::isEnabled(-1));
    EXPECT_EQ(CrossOver::getHighOrder(-1), 0);
    EXPECT_EQ(Mix::instance().percentage(1, 4, 0), 0);
    // A stray input reads as disabled and a stray source as not enabled, so neither is offered as
    // usable.
    EXPECT_TRUE(Mix::instance().isInputDisabled(2, 2));
    EXPECT_FALSE(Source::instance().enabled(40));
    // A negative index is not clamped to a gate the way 7 is; it returns the fallback -65 and is
    // reported.
    EXPECT_DOUBLE_EQ(Noise::instance().value(-1), -65.0);
    EXPECT_EQ(console.lines().size(), 8u);
    EXPECT_TRUE(console.contains("EQ channel out of range: 16"));
    EXPECT_TRUE(console.contains("EQ band out of range: 36"));
}

} // namespace
} // namespace korvell
