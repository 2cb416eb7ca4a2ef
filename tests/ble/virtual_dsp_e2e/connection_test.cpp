/*
 * Runs the real host code against the simulated DSP and checks what a connection leaves in the
 * host's store. The fixture scans, connects and answers a password request with the pin given to
 * connect(); the values published on the way collect in the authentication list. A test first
 * makes a device with chosen settings and state, then connects, and finally compares store and
 * device field by field.
 */
#include "ble/virtual_dsp/virtual_dsp_demo.h"
#include "core/models/bluetooth.h"
#include "core/store/data_center.h"
#include "core/util/local_clock.h"
#include "end_to_end_fixture.h"

#include <string>

namespace korvell {
namespace {

using Connection = EndToEndFixture;

// Starts from the demo settings, so apart from the password the device is the one used without a
// password.
VirtualDspSettings withPassword(int pin)
{
    VirtualDspSettings settings = VirtualDspDemo::settings();
    settings.passwordRequired = true;
    settings.password = pin;
    return settings;
}

TEST_F(Connection, WithoutPasswordTheDeviceIsAcceptedAndFillsTheStore)
{
    // The clock is fixed before connecting because the host sends its local time during the
    // connection, and the device must report exactly this one.
    LocalClock::setFixed(LocalDateTime{2025, 3, 4, 5, 6, 7});
    makeDevice(VirtualDspDemo::settings(), VirtualDspDemo::state());
    Bluetooth::checkAvailable();
    settle();
    EXPECT_TRUE(Bluetooth::available);
    connect();
    EXPECT_EQ(authentication, std::vector<int>{1});
    EXPECT_TRUE(DataCenter::connected);
    EXPECT_TRUE(DataCenter::downloaded);
    EXPECT_DOUBLE_EQ(DataCenter::downloadProgress, 1.0);
    EXPECT_EQ(device().hostTime(), (LocalDateTime{2025, 3, 4, 5, 6, 7}));
    expectStoreMatchesDevice();
}

TEST_F(Connection, WithPasswordTheAnswerIsCheckedAndNeverLogged)
{
    makeDevice(withPassword(123456), VirtualDspDemo::state());
    connect(123456);
    EXPECT_EQ(authentication, (std::vector<int>{0, 1, 1})) << "asked, accepted, identified";
    EXPECT_TRUE(device().passwordAccepted());
    EXPECT_TRUE(DataCenter::downloaded);
    expectStoreMatchesDevice();
    EXPECT_FALSE(console.contains("123456"));
    // 123456 is 0x0001E240, so a hexadecimal dump of the password frame would give it away just as
    // the digits would.
    EXPECT_FALSE(console.contains("0001e240")) << "the password's bytes in hexadecimal";
}

// A refusal ends the list at -1 and the store keeps its defaults. The second attempt uses the same
// device, and the list is cleared first so that it holds that attempt alone.
TEST_F(Connection, WrongPasswordGetsNoParametersAndTheNextAttemptCanSucceed)
{
    makeDevice(withPassword(123456), VirtualDspDemo::state());
    connect(111111);
    EXPECT_EQ(authentication, (std::vector<int>{0, -1}));
    EXPECT_FALSE(device().passwordAccepted());
    EXPECT_EQ(device().downloadsSent(), 0);
    EXPECT_FALSE(DataCenter::downloaded);
    EXPECT_EQ(DataCenter::modes[0], ModeModel());

    disconnect();
    EXPECT_FALSE(DataCenter::connected);
    EXPECT_FALSE(device().connected());

    authentication.clear();
    connect(123456);
    EXPECT_EQ(authentication, (std::vector<int>{0, 1, 1}));
    EXPECT_TRUE(DataCenter::downloaded);
    expectStoreMatchesDevice();
}

class Download : public EndToEndFixture, public ::testing::WithParamInterface<int> {};

// Almost every field gets a value of its own, so one that is skipped or swapped with a neighbour
// shows up in the comparison.
TEST_P(Download, FillsTheStoreWithExactlyTheDevicesValues)
{
    VirtualDspSettings settings;
    settings.protocolVersion = GetParam();
    settings.model = "DSP-8";
    settings.firmware = "V1.0";
    settings.activatedAt = LocalDateTime{2023, 8, 6, 7, 8, 9};
    settings.reserveButtonNames = {"Boost", "", "低音炮"};
    settings.routingEnabled = false;
    settings.forceLinked = true;
    settings.bandLayout = 31;
    settings.masks = {0x00FF, 0x7FFF, 0x000F, 0x0003, 0x003F, 0x00E7, 0x1234, 0xFFFF};
    settings.tests = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    settings.pairBandLimits = {36, 31, 24, 20, 16, 12, 10, 8};
    VirtualDspState state;
    for (int mode = 0; mode < kModeCount; ++mode)
        state.modes[mode] = distinctMode(mode);
    state.activeIndex = 3;
    // The working set differs from the memory of mode 3, the running mode. The download must
    // deliver the working set in that place, not the stored mode.
    state.working = distinctMode(9);
    // Bits 0, 1, 3 and 5 are set; the gaps reveal a mask that is shifted or reversed.
    state.savedModes = 0b101011;
    state.source = 5;
    state.bluetoothSlave = true;
    state.mutes[2] = 1;
    state.mutes[15] = 1;
    state.inputNames[3] = "Aux";
    state.outputNames[0] = "Tweeter L";
    state.outputNames[9] = "中置";
    state.reserveFlags = {true, false, true};
    makeDevice(settings, state);

    connect();
    ASSERT_TRUE(DataCenter::downloaded);
    expectStoreMatchesDevice();
}

INSTANTIATE_TEST_SUITE_P(Versions, Download, ::testing::Values(1, 2),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

} // namespace
} // namespace korvell
