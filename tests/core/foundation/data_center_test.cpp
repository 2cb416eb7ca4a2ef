/*
 * Checks the values a new ModeModel starts with and how DataCenter moves modes between its active
 * copy and its stored slots. The ModeModel tests build their own objects, while the DataCenterTest
 * ones change static state that the fixture restores around each test. Edits go to activeMode;
 * selectMode loads another slot and stores the edits first only when its second argument is true.
 * saveModeTo copies the active mode into a slot without switching to it, and reset returns the
 * modes to defaults but leaves names, solos, masks and savedModes alone.
 */
#include "core/store/data_center.h"

#include <gtest/gtest.h>

#include <set>

namespace korvell {
namespace {

// DataCenter is static, so its values would pass from one test to the next. Restoring before and
// after keeps edits of other tests out and leaves none behind.
class DataCenterTest : public ::testing::Test {
protected:
    void SetUp() override { DataCenter::restoreDefaults(); }
    void TearDown() override { DataCenter::restoreDefaults(); }
};

TEST(ModeModelDefaults, BandTableForEveryOutput)
{
    const int frequencies[kBandCount] = {20,   25,   31,   40,   50,   63,   80,   100,   125,   160,   200,   250,
                                         315,  400,  500,  565,  630,  715,  800,  1000,  1250,  1425,  1600,  2000,
                                         2500, 3150, 4000, 5000, 6300, 6800, 7300, 8000, 10000, 12500, 16000, 20000};
    // These are band indexes counted from 0, not frequencies: 15, 17 and 21 are the 565, 715 and
    // 1425 bands, 29 and 30 the 6800 and 7300 ones. A band in neither set must have 70.
    const std::set<int> q90{15, 17, 21};
    const std::set<int> q100{29, 30};
    const ModeModel mode;
    for (int output = 0; output < kOutputCount; ++output) {
        for (int band = 0; band < kBandCount; ++band) {
            const EqualizerModel& model = mode.equalizers[output][band];
            SCOPED_TRACE(testing::Message() << "output " << output << " band " << band);
            EXPECT_EQ(model.frequency, frequencies[band]);
            EXPECT_EQ(model.qValue, q90.count(band) ? 90 : q100.count(band) ? 100 : 70);
            EXPECT_EQ(model.gain, 0);
            EXPECT_EQ(model.valid, 0);
        }
        EXPECT_EQ(mode.crossOvers[output], (CrossOverModel{20, 0, 20000, 0}));
    }
}

// Every route cell, row by row: the outputs at 100 %, everything else 0.
template <typename Matrix>
void expectRoutes(const Matrix& route, const std::vector<std::set<int>>& full)
{
    const int rows = static_cast<int>(route.size());
    for (int row = 0; row < rows; ++row)
        for (int output = 0; output < kOutputCount; ++output) {
            // Rows beyond the given list must be all 0, so a caller lists just the rows that have
            // outputs at 100. The size test comes first and keeps full[row] in range.
            const bool isFull = row < static_cast<int>(full.size()) && full[row].count(output);
            EXPECT_EQ(route[row][output], isFull ? 100 : 0) << "row " << row << " output " << output;
        }
}

TEST(ModeModelDefaults, RouteTables)
{
    const ModeModel mode;
    // The position in the list is the row: row 0 has 100 at outputs 0, 4, 6, 12 and 14, row 4 only
    // at output 8.
    expectRoutes(mode.highRoute, {{0, 4, 6, 12, 14}, {1, 5, 7, 13, 15}, {2, 10}, {3, 11}, {8}, {9}});
    expectRoutes(mode.lowRoute, {{0, 4, 6, 8, 12}, {1, 5, 7, 9, 13}, {2, 10, 14}, {3, 11, 15}});
    expectRoutes(mode.digitRoute, {{0, 2, 4, 6, 8, 10, 12, 14}, {1, 3, 5, 7, 9, 11, 13, 15}});
    expectRoutes(mode.mixRoute, {{0, 6, 8, 10, 12, 14}, {1, 7, 9, 11, 13, 15}, {2}, {3}, {4}, {5}});
}

TEST(ModeModelDefaults, OtherFields)
{
    const ModeModel mode;
    EXPECT_EQ(mode.mixSources, (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mode.frequencyMix, (std::array<int, 3>{0, 50, 50}));
    for (const NoiseModel& noise : mode.noises)
        EXPECT_EQ(noise, (NoiseModel{0, -65, 10, false}));
    EXPECT_EQ(mode.masterVolume, 0);
    for (int i = 0; i < kOutputCount; ++i) {
        EXPECT_EQ(mode.volumes[i], 0);
        EXPECT_EQ(mode.delays[i], 0);
        EXPECT_EQ(mode.phases[i], 0);
    }
    for (const InputModel& input : mode.highInputs)
        EXPECT_EQ(input, (InputModel{0, 0}));
}

TEST(ModeModelCopy, DeepCopyKeepsEveryBandAndIsIndependent)
{
    ModeModel source;
    // The values come from the indexes, so a band copied to the wrong place shows up. Output 5,
    // band 7 gets {1, 507, 3520, 17}, which is where the gain of 507 checked below comes from.
    for (int output = 0; output < kOutputCount; ++output)
        for (int band = 0; band < kBandCount; ++band)
            source.equalizers[output][band] = {band % 2, output * 100 + band, 20 + band * 500, 10 + band};
    source.highRoute[3][4] = 42;
    source.noises[2].standby = true;

    ModeModel copy = ModeModel::from(source);
    EXPECT_EQ(copy, source);

    // The copy is changed only after the comparison; if it shared storage with the source, the
    // checks below would read -999, 1 and false.
    copy.equalizers[5][7].gain = -999;
    copy.highRoute[3][4] = 1;
    copy.noises[2].standby = false;
    EXPECT_EQ(source.equalizers[5][7].gain, 507);
    EXPECT_EQ(source.highRoute[3][4], 42);
    EXPECT_TRUE(source.noises[2].standby);
}

TEST_F(DataCenterTest, StartsWithDefaults)
{
    EXPECT_EQ(DataCenter::activeMode, ModeModel());
    for (const ModeModel& mode : DataCenter::modes)
        EXPECT_EQ(mode, ModeModel());
    EXPECT_EQ(DataCenter::activeIndex, 0);
    // 65535 is 0xFFFF, all sixteen low bits set.
    for (int mask : DataCenter::masks)
        EXPECT_EQ(mask, 65535);
    for (int limit : DataCenter::eqValidNumbers)
        EXPECT_EQ(limit, 36);
    EXPECT_FALSE(DataCenter::activatedAt.has_value());
}

TEST_F(DataCenterTest, SelectModeWithoutSaveDiscardsEdits)
{
    // The edit lives in activeMode alone. Leaving slot 0 without saving and coming back loads the
    // stored 0 again.
    DataCenter::activeMode.volumes[0] = -500;
    DataCenter::selectMode(1);
    EXPECT_EQ(DataCenter::activeIndex, 1);
    DataCenter::selectMode(0);
    EXPECT_EQ(DataCenter::activeMode.volumes[0], 0);
}

TEST_F(DataCenterTest, SelectModeWithSaveKeepsEditsForLater)
{
    DataCenter::activeMode.volumes[0] = -500;
    // The save goes to the slot being left, not the one entered: slot 1 still shows 0, and slot 0
    // gives back -500.
    DataCenter::selectMode(1, true);
    EXPECT_EQ(DataCenter::activeMode.volumes[0], 0);
    DataCenter::selectMode(0);
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -500);
}

TEST_F(DataCenterTest, SelectActiveModeWithSaveKeepsValues)
{
    DataCenter::selectMode(2);
    DataCenter::activeMode.delays[4] = 77;
    // The store must come before the load here, because both concern slot 2. The other way round,
    // the stored 0 would overwrite the 77.
    DataCenter::selectMode(2, true);
    EXPECT_EQ(DataCenter::activeMode.delays[4], 77);
    EXPECT_EQ(DataCenter::modes[2].delays[4], 77);
}

TEST_F(DataCenterTest, SaveModeToCopiesAndStaysIndependent)
{
    DataCenter::activeMode.phases[3] = 1;
    DataCenter::saveModeTo(3);
    EXPECT_EQ(DataCenter::modes[3].phases[3], 1);
    EXPECT_EQ(DataCenter::activeIndex, 0);
    // An edit after the save must not reach slot 3, which holds its own copy.
    DataCenter::activeMode.phases[3] = 0;
    EXPECT_EQ(DataCenter::modes[3].phases[3], 1);
}

TEST_F(DataCenterTest, ResetRestoresFactorySetsAndKeepsDeviceValues)
{
    DataCenter::outputNames[2] = "Sub";
    DataCenter::solos[4] = true;
    DataCenter::masks[1] = 0x00FF;
    DataCenter::savedModes = 0b101;
    DataCenter::source = 3;
    DataCenter::mutes[1] = 1;
    DataCenter::tests[1] = 9;
    DataCenter::modes[4].volumes[0] = 100;
    // Loading slot 4 brings its 100 into activeMode, so the reset has to clear the slot, the
    // active copy and the index.
    DataCenter::selectMode(4);

    DataCenter::reset();

    for (const ModeModel& mode : DataCenter::modes)
        EXPECT_EQ(mode, ModeModel());
    EXPECT_EQ(DataCenter::activeMode, ModeModel());
    EXPECT_EQ(DataCenter::activeIndex, 0);
    EXPECT_EQ(DataCenter::source, 0);
    EXPECT_EQ(DataCenter::mutes[1], 0);
    EXPECT_EQ(DataCenter::tests[1], 0);
    EXPECT_EQ(DataCenter::outputNames[2], "Sub");
    EXPECT_TRUE(DataCenter::solos[4]);
    EXPECT_EQ(DataCenter::masks[1], 0x00FF);
    EXPECT_EQ(DataCenter::savedModes, 0b101);
}

TEST_F(DataCenterTest, ModeIndexOutsideTheSixSlotsIsRefused)
{
    // Valid slots are 0 to 5, so 6 and -1 are the nearest values outside. The refused calls must
    // leave activeIndex at 0.
    EXPECT_THROW(DataCenter::selectMode(6), std::out_of_range);
    EXPECT_THROW(DataCenter::saveModeTo(-1), std::out_of_range);
    EXPECT_EQ(DataCenter::activeIndex, 0);
}

} // namespace
} // namespace korvell
