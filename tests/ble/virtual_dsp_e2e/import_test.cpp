/*
 * Drives a whole import and a factory reset through the host stack and compares the virtual DSP's
 * state with the store when the clock has gone idle. In both tests the first connection downloads
 * the device into the store. The import test then rewrites the store, so equality at the end must
 * come from the slices sent. The reset test goes the other way: the device returns to default
 * modes and a second download must carry them into the store.
 */
#include "core/protocol/v1/reset_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "end_to_end_fixture.h"

#include <string>

namespace korvell {
namespace {

// The store after a preset file was loaded: every mode, name and device value changed.
void changeStore()
{
    for (int mode = 0; mode < kModeCount; ++mode)
        DataCenter::modes[mode] = distinctMode(20 + mode);
    // Takes the seeds from 20 upward, apart from the reset test's seeds, which start at 0.
    DataCenter::source = 6;
    DataCenter::bluetoothSlave = true;
    // Bits 1 to 4 are set and bit 0 is clear, so a mask that was shifted or inverted on the way
    // would not compare equal.
    DataCenter::savedModes = 0b011110;
    for (int i = 0; i < kOutputCount; ++i) {
        DataCenter::inputNames[i] = "In " + std::to_string(i);
        // Even outputs get a name with a multi-byte character and odd ones plain ASCII, for
        // example "左0" and "Out 1", so both encodings cross the wire.
        DataCenter::outputNames[i] = i % 2 == 0 ? "左" + std::to_string(i) : "Out " + std::to_string(i);
    }
}

void expectDeviceHoldsStore(const VirtualDsp& dsp)
{
    const VirtualDspState& state = dsp.state();
    for (int mode = 0; mode < kModeCount; ++mode) {
        ModeModel expected = DataCenter::modes[mode];
        // Copying the three mixing fields from the device makes them equal to themselves, which
        // leaves the rest of the mode under strict comparison. With version 2 nothing is copied
        // and the mixing data must match too.
        if (dsp.settings().protocolVersion == 1) {
            // Version 1 slices carry no mixing data: the device keeps its own.
            expected.mixSources = state.modes[mode].mixSources;
            expected.mixRoute = state.modes[mode].mixRoute;
            expected.mixInputs = state.modes[mode].mixInputs;
        }
        EXPECT_EQ(state.modes[mode], expected) << "mode " << mode;
    }
    EXPECT_EQ(state.working, state.modes[state.activeIndex]) << "the running mode plays what was imported";
    EXPECT_EQ(state.inputNames, DataCenter::inputNames);
    EXPECT_EQ(state.outputNames, DataCenter::outputNames);
    EXPECT_EQ(state.source, DataCenter::source);
    EXPECT_EQ(state.bluetoothSlave, DataCenter::bluetoothSlave);
    EXPECT_EQ(state.savedModes, DataCenter::savedModes);
}

class Import : public EndToEndFixture, public ::testing::WithParamInterface<int> {};

TEST_P(Import, EightAcknowledgedSlicesMakeTheDeviceEqualToTheStore)
{
    VirtualDspSettings settings;
    settings.protocolVersion = GetParam();
    makeDevice(settings);
    connect();
    ASSERT_TRUE(DataCenter::downloaded);

    changeStore();
    startImport();
    settle();
    EXPECT_EQ(importAcks(), 8);
    EXPECT_EQ(device().importSlices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    expectDeviceHoldsStore(device());
}

INSTANTIATE_TEST_SUITE_P(Versions, Import, ::testing::Values(1, 2),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

using FactoryReset = EndToEndFixture;

TEST_F(FactoryReset, RestoresTheDefaultsAndTheStoreFollowsTheNewDownload)
{
    VirtualDspState state;
    for (int mode = 0; mode < kModeCount; ++mode)
        state.modes[mode] = distinctMode(mode);
    state.activeIndex = 2;
    state.working = state.modes[2];
    state.source = 3;
    state.outputNames[1] = "Mid R";
    makeDevice({}, state);
    connect();
    // Shows that the tuned modes had reached the store, so the defaults found later are a real
    // change.
    ASSERT_EQ(DataCenter::modes[0], distinctMode(0));

    // What the About page does: the command, then the store's own reset.
    MessageCenter::sendMessage(ResetMessage());
    DataCenter::reset();
    settle();

    // One download belongs to connect() and the second follows the reset command.
    EXPECT_EQ(device().downloadsSent(), 2);
    for (const ModeModel& mode : device().state().modes)
        EXPECT_EQ(mode, ModeModel());
    EXPECT_EQ(device().state().working, ModeModel());
    EXPECT_TRUE(DataCenter::downloaded);
    expectStoreMatchesDevice();
    EXPECT_EQ(DataCenter::outputNames[1], "Mid R") << "names survive a factory reset";
}

} // namespace
} // namespace korvell
