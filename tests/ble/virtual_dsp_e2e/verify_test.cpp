/*
 * Runs the check that compares the console's values with the device's by means of a second
 * download which must stay out of the store. The tests share one path: connect to a tuned device,
 * make two edits, optionally inject a fault or a change on the device side, then start the check
 * and let the clock run until its callback has delivered a result. Most of the assertions after
 * that prove what did not change: the working set, the modes and the undo history. Values move
 * between the two sides only when a test adopts the device's result or sends an import.
 */
#include "end_to_end_fixture.h"

#include "core/history/history.h"
#include "core/link/session_password.h"
#include "core/models/device.h"
#include "core/models/equalizer.h"
#include "core/models/volume.h"
#include "core/protocol/v1/effect_message.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/verify/device_verification.h"

#include <chrono>
#include <optional>

namespace korvell {
namespace {

using Outcome = DeviceVerification::Outcome;

// Starts on mode 1, so the working set is a copy of distinctMode(1) and differences in it are
// reported under mode 1. The other modes differ by seed, so a value compared with the wrong slot
// would show.
VirtualDspState tunedDevice()
{
    VirtualDspState state;
    for (int mode = 0; mode < kModeCount; ++mode)
        state.modes[mode] = distinctMode(mode);
    state.activeIndex = 1;
    state.working = state.modes[1];
    state.outputNames[0] = "Tweeter L";
    return state;
}

// VERIFY against the virtual DSP through the whole host stack.
class Verify : public EndToEndFixture {
protected:
    // The check and the remembered password are reached through static calls and outlive a test
    // object. Both are cleared before the base class takes down the link, so that no running check
    // and no password carries over into the next test.
    void TearDown() override
    {
        DeviceVerification::abandon();
        SessionPassword::forget();
        EndToEndFixture::TearDown();
    }

    // Connects to a tuned device and makes a few edits the DSP hears.
    void connectAndEdit(VirtualDspSettings settings = {}, std::optional<int> pin = std::nullopt)
    {
        makeDevice(std::move(settings), tunedDevice());
        connect(pin);
        ASSERT_TRUE(DataCenter::downloaded);
        // Volumes are stored in hundredths of a decibel, so this edit appears as -625 in the
        // working set. The two edits also fill the undo history, which later assertions use as a
        // sign that the working set was not replaced.
        Volume::setOutput(2, -6.25);
        Equalizer::setGain({3}, 7, 4.5);
        settle();
    }

    // Runs one check to its end.
    std::optional<DeviceVerification::Result> verify()
    {
        std::optional<DeviceVerification::Result> result;
        // Uses EXPECT because gtest's fatal assertions cannot be used in a function that returns a
        // value. The result stays empty if the callback has not run by the time the clock is idle.
        EXPECT_TRUE(DeviceVerification::start([&](const DeviceVerification::Result& r) { result = r; }));
        settle();
        return result;
    }
};

TEST_F(Verify, ConsoleAndDeviceAgreeAfterEditsAndNothingChanges)
{
    connectAndEdit();
    // Copies, not references, so that they keep the values from before the check.
    const ModeModel working = DataCenter::activeMode;
    const auto modes = DataCenter::modes;
    const auto result = verify();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Agreed);
    EXPECT_TRUE(result->differences.empty());
    // The first download belongs to the connection and the second to the check, which shows that
    // the agreement was reached on fresh data from the device.
    EXPECT_EQ(device().downloadsSent(), 2);
    EXPECT_TRUE(DataCenter::activeMode == working);
    EXPECT_TRUE(DataCenter::modes == modes);
    EXPECT_TRUE(History::canUndo()) << "a check is no new working set";
    EXPECT_FALSE(ReportApplier::instance().routing());
}

TEST_F(Verify, ValueChangedBehindTheConsoleShowsAsDifferenceAndTheConsoleKeepsItsOwn)
{
    connectAndEdit();
    // setFaults takes the complete set, so the current one is copied, one member changed and the
    // set handed back. Doing this after connectAndEdit() lets the connection's own download pass
    // unaltered.
    auto faults = device().settings().faults;
    faults.changeBeforeDownload = [](VirtualDspState& state) {
        state.working.volumes[2] = -1200;
        state.modes[4].crossOvers[9].lowSlope = -48;
        state.outputNames[5] = "Door R";
    };
    device().setFaults(faults);
    const auto result = verify();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->outcome, Outcome::Differs);
    // The fields of an entry are the mode index, the parameter with its channel, the console's
    // value and the device's. The volume edit of -6.25 dB gives -625 against the injected -1200. A
    // value that belongs to no mode, such as an output name, has the index -1.
    const std::vector<ParameterDifference> expected{
        {1, ParameterId{Parameter::Volume, 2}, -625, -1200},
        {4, ParameterId{Parameter::LowPassSlope, 9}, distinctMode(4).crossOvers[9].lowSlope, -48},
        {-1, ParameterId{Parameter::OutputName, 5}, std::string(), std::string("Door R")},
    };
    // Comparing whole vectors also fixes the order of the entries and rules out further ones.
    EXPECT_EQ(result->differences, expected);
    EXPECT_EQ(DataCenter::activeMode.volumes[2], -625);
    EXPECT_EQ(DataCenter::outputNames[5], "");
}

TEST_F(Verify, TakingTheDeviceValuesMakesTheStoreTheDevice)
{
    connectAndEdit();
    auto faults = device().settings().faults;
    faults.changeBeforeDownload = [](VirtualDspState& state) { state.working.delays[6] = 777; };
    device().setFaults(faults);
    const auto result = verify();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->outcome, Outcome::Differs);
    // Until this call the store still has the console's values. Adopting replaces the working set,
    // which is why the undo history is empty afterwards.
    DeviceVerification::adopt(result->device);
    EXPECT_EQ(DataCenter::activeMode.delays[6], 777);
    expectStoreMatchesDevice();
    EXPECT_FALSE(History::canUndo());
    EXPECT_EQ(verify()->outcome, Outcome::Agreed);
}

TEST_F(Verify, SendingTheConsoleValuesMakesTheDeviceTheConsole)
{
    connectAndEdit();
    auto faults = device().settings().faults;
    faults.changeBeforeDownload = [](VirtualDspState& state) {
        // Inverts the lowest bit, so the phase differs from the console's whatever it was before.
        state.working.phases[1] ^= 1;
        state.modes[0].masterVolume = -20;
        state.activeIndex = 3; // another console chose another mode
        state.working = state.modes[3];
    };
    device().setFaults(faults);
    ASSERT_EQ(verify()->outcome, Outcome::Differs);

    // What "Send the console's values" does: the working set into its slot,
    // the import slices, the console's mode, then a new check.
    DataCenter::saveModeTo(DataCenter::activeIndex);
    startImport();
    settle();
    ASSERT_EQ(importAcks(), 8);
    // The device was left on mode 3 while the console is on mode 1, so this message brings the
    // device to the console's mode before the second check.
    MessageCenter::sendMessage(EffectMessage(DataCenter::activeIndex));
    settle();
    const auto again = verify();
    ASSERT_TRUE(again);
    // Agreement also needs the injected change to have struck once: applied to this download as
    // well, it would put the device back on mode 3.
    EXPECT_EQ(again->outcome, Outcome::Agreed);
    EXPECT_EQ(device().state().activeIndex, DataCenter::activeIndex);
}

TEST_F(Verify, ARedrawBeforeTheGreetingDoesNotHoldItBack)
{
    connectAndEdit();
    std::optional<DeviceVerification::Result> result;
    ASSERT_TRUE(DeviceVerification::start([&](const DeviceVerification::Result& r) { result = r; }));
    // The end of an import refreshes every screen right after the check starts.
    Device::refresh();
    // Advances by exactly the settling time, so a greeting that the refresh had pushed back would
    // be missing from the console output here.
    clock.advance(DeviceVerification::kSettle);
    EXPECT_TRUE(console.contains("VERIFY: greeting sent, waiting for the device"));
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Agreed);
    EXPECT_EQ(device().downloadsSent(), 2);
}

TEST_F(Verify, GreetsWithThisSessionsPassword)
{
    VirtualDspSettings settings;
    settings.passwordRequired = true;
    settings.password = 246810;
    connectAndEdit(settings, 246810);
    // The connection was answered by the fixture's own pin, which the next line withdraws. From
    // then on the remembered password is the one source left for the answer.
    SessionPassword::remember(246810); // as the device dialog does when it sends it
    forgetPin();
    // Drops the payloads of the first connection, so the sequence compared below belongs to the
    // check alone.
    authentication.clear();
    const auto result = verify();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Agreed);
    EXPECT_EQ(authentication, (std::vector<int>{0, 1, 1}));
    EXPECT_FALSE(console.contains("246810")) << "the password never reaches the console";
}

TEST_F(Verify, WithoutTheSessionsPasswordNothingIsTouched)
{
    VirtualDspSettings settings;
    settings.passwordRequired = true;
    settings.password = 135790;
    connectAndEdit(settings, 135790);
    // The fixture no longer answers and nothing was given to SessionPassword, so the check has no
    // password to greet with.
    forgetPin();
    const ModeModel working = DataCenter::activeMode;
    const auto result = verify();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::PasswordUnknown);
    EXPECT_TRUE(DataCenter::activeMode == working);
    EXPECT_FALSE(DataCenter::connected) << "a DSP that waits for a password hears nothing: the link ends";
    EXPECT_FALSE(ReportApplier::instance().routing());
}

TEST_F(Verify, LinkDropDuringTheDownloadLeavesTheConsoleValues)
{
    connectAndEdit();
    const ModeModel working = DataCenter::activeMode;
    const auto modes = DataCenter::modes;
    auto faults = device().settings().faults;
    // Set after the connection, so the cut falls into the check's download and not into the one
    // that filled the store.
    faults.dropLinkAfterDownloadBytes = 6000;
    device().setFaults(faults);
    const auto result = verify();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::LinkLost);
    EXPECT_FALSE(DataCenter::connected);
    EXPECT_TRUE(DataCenter::activeMode == working);
    EXPECT_TRUE(DataCenter::modes == modes);
    EXPECT_FALSE(ReportApplier::instance().routing());

    // The next connection downloads into the store as always.
    connect();
    EXPECT_TRUE(DataCenter::downloaded);
    expectStoreMatchesDevice();
}

TEST_F(Verify, CancelledCheckStillKeepsItsDownloadOffTheStore)
{
    connectAndEdit();
    const ModeModel working = DataCenter::activeMode;
    auto faults = device().settings().faults;
    // Serves as a marker: if the cancelled check's download reached the store, output 0 would show
    // -3000 and the comparison with the saved working set would fail.
    faults.changeBeforeDownload = [](VirtualDspState& state) { state.working.volumes[0] = -3000; };
    device().setFaults(faults);
    bool called = false;
    ASSERT_TRUE(DeviceVerification::start([&](const DeviceVerification::Result&) { called = true; }));
    // Stops part of the way through the check. Cancelling silences the callback, yet the second
    // download is still sent and has to be kept away from the store.
    clock.advance(std::chrono::milliseconds(300));
    DeviceVerification::cancel();
    settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(device().downloadsSent(), 2);
    EXPECT_TRUE(DataCenter::activeMode == working);
    EXPECT_TRUE(History::canUndo());
}

TEST_F(Verify, DamagedDownloadEndsTheWaitWithoutTouchingTheConsole)
{
    connectAndEdit();
    const ModeModel working = DataCenter::activeMode;
    auto faults = device().settings().faults;
    faults.corruptDownloadByte = 4000;
    device().setFaults(faults);
    const auto result = verify();
    ASSERT_TRUE(result);
    // Known as broken at once from its checksum, not after waiting for an answer.
    EXPECT_EQ(result->outcome, Outcome::DownloadBroken);
    EXPECT_TRUE(DataCenter::activeMode == working);
    // Unlike a lost link, a damaged download leaves the connection up.
    EXPECT_TRUE(DataCenter::connected);
}

TEST_F(Verify, RefusedWithoutAnInitialisedLink)
{
    // The device exists but connect() is never called, so start() must return false and drop the
    // callback.
    makeDevice({}, tunedDevice());
    bool called = false;
    EXPECT_FALSE(DeviceVerification::start([&](const DeviceVerification::Result&) { called = true; }));
    settle();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace korvell
