/*
 * Runs the demo's settings and state through a real connection and checks that they fit the
 * protocol. The first test greets the device, lets the clock run out of work and cuts the
 * notifications into frames. The second needs no device and inspects the demo values directly.
 */
#include "ble/virtual_dsp/virtual_dsp_demo.h"
#include "device_fixture.h"

namespace korvell {
namespace {

using Demo = DeviceFixture;

TEST_F(Demo, ConnectsWithoutPasswordAndSendsATunedParameterSet)
{
    make(VirtualDspDemo::settings(), VirtualDspDemo::state());
    write(greeting());
    settle();
    const auto sent = frames();
    ASSERT_EQ(sent.size(), 3u);
    // 18495 is the version-2 body: 62 header bytes, six mode records of 3018 and a tail of 325.
    EXPECT_EQ(sent[2].payload.size(), 18495u);
    EXPECT_EQ(sent[2].payload[1], 2);

    const VirtualDspState& state = dsp->state();
    EXPECT_EQ(state, VirtualDspDemo::state()) << "every demo name fits its field";
    EXPECT_NE(state.working, ModeModel());
    EXPECT_NE(state.modes[0], state.modes[1]);
    EXPECT_TRUE(dsp->settings().activatedAt.has_value());
    EXPECT_FALSE(dsp->settings().reserveButtonNames[0].empty());
}

TEST_F(Demo, TuningUsesValuesTheWireCarriesExactly)
{
    // Volumes and gains in whole 0.25 dB steps, and no more active bands than the limit.
    const VirtualDspState state = VirtualDspDemo::state();
    const VirtualDspSettings settings = VirtualDspDemo::settings();
    for (const ModeModel& mode : state.modes) {
        for (int output = 0; output < kOutputCount; ++output) {
            EXPECT_EQ(mode.volumes[output] % 25, 0);
            int active = 0;
            for (const auto& band : mode.equalizers[output]) {
                EXPECT_EQ(band.gain % 25, 0);
                active += band.valid;
            }
            // Each output is counted alone against its pair's entry, so outputs 2 and 3 both use
            // entry 1.
            EXPECT_LE(active, settings.pairBandLimits[output / 2]);
        }
    }
}

} // namespace
} // namespace korvell
