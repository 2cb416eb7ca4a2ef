/*
 * Changes settings through the host's models and checks that the simulated DSP ends up with the
 * same values. Each test starts connected, with the download complete, so both sides hold equal
 * settings. Edits go to the host's store and reach the device as commands, some of them delayed
 * and merged, which is why settle() comes before each comparison. The suite runs for both protocol
 * versions.
 */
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
#include "core/models/selection.h"
#include "core/models/source.h"
#include "core/models/volume.h"
#include "core/protocol/v1/save_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "end_to_end_fixture.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace korvell {
namespace {

using std::chrono::milliseconds;

// The device applied every command: its working set and device-wide values
// equal what the host shows.
void expectDeviceRunsTheHostsSettings(const VirtualDsp& dsp)
{
    // The whole working set is compared even for version 1, whose download has no mix data: here
    // the device starts from its default state, so both sides begin with the same mix values.
    const VirtualDspState& state = dsp.state();
    EXPECT_EQ(state.working, DataCenter::activeMode);
    EXPECT_EQ(state.activeIndex, DataCenter::activeIndex);
    EXPECT_EQ(state.mutes, DataCenter::mutes);
    EXPECT_EQ(state.source, DataCenter::source);
    EXPECT_EQ(state.bluetoothSlave, DataCenter::bluetoothSlave);
    EXPECT_EQ(state.inputNames, DataCenter::inputNames);
    EXPECT_EQ(state.outputNames, DataCenter::outputNames);
}

class Editing : public EndToEndFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // The base must run first, since it installs the test clock and resets the host before a
        // device is made.
        EndToEndFixture::SetUp();
        VirtualDspSettings settings;
        settings.protocolVersion = GetParam();
        // Each limit covers two outputs; index 6 stands for outputs 12 and 13.
        settings.pairBandLimits = {36, 36, 36, 36, 36, 36, 6, 36};
        makeDevice(settings);
        connect();
        // A fatal failure here keeps the test body from running on a host without downloaded
        // values.
        ASSERT_TRUE(DataCenter::downloaded);
    }
};

TEST_P(Editing, BurstOfEditsLeavesTheDeviceRunningWhatTheHostShows)
{
    // Thirty steps of 7 ms make 210 ms of rapid changes. Most values move with each step, so the
    // device matches at the end only if the last value of every setting gets through.
    for (int step = 0; step < 30; ++step) {
        Equalizer::setGain({0}, 5, -12.0 + 0.5 * step);
        Equalizer::setGain({2, 3}, 10 + step % 3, 0.25 * step);
        Equalizer::setFrequency({2}, 10, 1000 + 10 * step);
        Equalizer::setQValue({2}, 11, 0.5 + 0.1 * step);
        // Channel 12 allows six active bands: the seventh gain stays inactive on both sides.
        Equalizer::setGain({12}, step % 8, step % 4 == 3 ? 0.0 : 3.0);
        CrossOver::setHighFrequency({4}, 100 + step);
        CrossOver::setHighSlope({4}, -24);
        CrossOver::setLowFrequency({5}, 5000 - step);
        CrossOver::setLowSlope({5}, step % 2 == 0 ? -12 : -48);
        Volume::setOutput(6, -3.25 - 0.25 * step);
        Volume::setMaster(-10 + step % 5);
        Delay::set({7, 8}, 1.5 + 0.02 * step);
        Phase::set({9}, step % 2 == 0);
        Mute::set(10, step % 3 == 0);
        Noise::setOn(1, true);
        Noise::setValue(1, -70 + step % 10);
        Noise::setTime(1, 5 + step % 3);
        Mix::setPercentage(Mix::kHighLevel, 3, 11, 3 * step);
        Mix::setPercentage(Mix::kMixSlots, 1, 4, 50 + step);
        Source::set(step % 4);
        clock.advance(milliseconds(7));
    }
    Noise::setStandby(2, true);
    Mix::setPhase(Mix::kLowLevel, 2, true);
    Mix::setPhase(Mix::kMixSlots, 5, true);
    Mix::removeMix(3);
    Mix::setMix(3, 7);
    Mute::setSolo(14, true);
    FrequencyMix::turn(true);
    FrequencyMix::setFront(30);
    FrequencyMix::setRear(70);
    Device::instance().setOutputName(3, " Mid R ");
    Device::instance().setInputName(0, "收音机");
    Device::instance().setBluetoothSlave(true);
    // With outputs linked and output 0 selected, linkedSend() has to carry the equalizer of output
    // 0 over to output 1, on the device as well.
    Selection::setLinked(true);
    Selection::selectOutput(0);
    Equalizer::linkedSend();
    settle();

    expectDeviceRunsTheHostsSettings(device());
    // The spaces around the name are gone on the device, and the comparison above shows the host
    // keeps the same trimmed text.
    EXPECT_EQ(device().state().outputNames[3], "Mid R");
    EXPECT_EQ(device().state().working.equalizers[1], DataCenter::activeMode.equalizers[0]) << "linked pair";
    const auto& seen = device().commandsSeen();
    // Output 7 is changed thirty times; fewer than ten commands show that intermediate delays were
    // skipped.
    EXPECT_LT(std::count(seen.begin(), seen.end(), 32 + 7), 10) << "delay commands are debounced";
}

TEST_P(Editing, WriteStoresTheWorkingSetInTheDevicesModeMemory)
{
    Volume::setOutput(0, -6);
    Equalizer::setGain({1}, 4, 2.5);
    // The device stores its own working set, so the edits must have arrived before the save
    // command does.
    settle();

    // The WRITE command: the store first, then the device.
    Effect::saveTo(3);
    MessageCenter::sendMessage(SaveMessage(3));
    settle();
    EXPECT_EQ(device().state().modes[3], DataCenter::modes[3]);
    EXPECT_EQ(device().state().modes[3], DataCenter::activeMode);
    EXPECT_EQ(device().state().savedModes, DataCenter::savedModes);
    EXPECT_EQ(device().state().savedModes & (1 << 3), 1 << 3);
}

// Switching away from mode 0 must leave its edits in that mode's memory on both sides; a delay of
// 3.0 is stored as 300.
TEST_P(Editing, SwitchingModeKeepsTheEditsOnBothSides)
{
    Delay::set({2}, 3.0);
    settle();
    Effect::set(2);
    settle();
    EXPECT_EQ(device().state().activeIndex, 2);
    EXPECT_EQ(device().state().modes[0], DataCenter::modes[0]);
    EXPECT_EQ(device().state().modes[0].delays[2], 300);
    expectDeviceRunsTheHostsSettings(device());

    // After a new connection the host finds the device as it was left.
    disconnect();
    connect();
    expectStoreMatchesDevice();
    EXPECT_EQ(DataCenter::activeIndex, 2);
}

// The host answers a mask with 0 if it equals its own and 1 if not. The first check agrees on band
// 7; afterwards the host alone has band 8 active.
TEST_P(Editing, BandMaskCheckIsAnsweredFromTheHostsWorkingSet)
{
    Equalizer::setGain({4}, 7, 1.0);
    settle();
    device().sendEqualizerMask(4);
    settle();
    // The host stores a change without sending it: now the masks differ.
    Equalizer::setGain({4}, 8, 1.0, false);
    device().sendEqualizerMask(4);
    settle();
    EXPECT_EQ(device().hostAcks(), (std::vector<VirtualDsp::HostAck>{{249, 0}, {249, 1}}));
}

INSTANTIATE_TEST_SUITE_P(Versions, Editing, ::testing::Values(1, 2),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

} // namespace
} // namespace korvell
