/*
 * Breaks the link, withholds an acknowledgement or damages a download, then checks what the store
 * and the device hold. The faults are set before makeDevice, except for the drop during the
 * import, which the test triggers itself once three slices have arrived. Each test ends with a new
 * connection whose complete download must make the store equal to the device again, whatever the
 * interruption left behind.
 */
#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/store/data_center.h"
#include "end_to_end_fixture.h"

#include <chrono>
#include <vector>

namespace korvell {
namespace {

using LinkLoss = EndToEndFixture;

// Mode n holds distinctMode(n), so a mode's contents tell whether it is still the device's own or
// came from an import, which uses seeds from 40 or 60 upward.
VirtualDspState tunedDevice()
{
    VirtualDspState state;
    for (int mode = 0; mode < kModeCount; ++mode)
        state.modes[mode] = distinctMode(mode);
    state.working = state.modes[0];
    state.outputNames[4] = "Woofer L";
    return state;
}

TEST_F(LinkLoss, DuringTheDownloadLeavesTheHostUninitialisedAndItCanConnectAgain)
{
    VirtualDspSettings settings;
    // The second connect() below gets a complete download from the same device, so the test relies
    // on this drop striking once.
    settings.faults.dropLinkAfterDownloadBytes = 5000;
    makeDevice(settings, tunedDevice());
    connect();
    EXPECT_EQ(authentication, std::vector<int>{1});
    EXPECT_FALSE(DataCenter::connected);
    EXPECT_FALSE(DataCenter::downloaded);
    EXPECT_LT(DataCenter::downloadProgress, 1.0);
    EXPECT_EQ(DataCenter::modes[0], ModeModel()) << "a cut download stores nothing";
    EXPECT_FALSE(transport().deviceId().has_value());

    connect();
    EXPECT_TRUE(DataCenter::connected);
    EXPECT_TRUE(DataCenter::downloaded);
    expectStoreMatchesDevice();
}

TEST_F(LinkLoss, DuringAnImportKeepsWhatArrivedAndTheNextConnectionShowsTheDevice)
{
    makeDevice({}, tunedDevice());
    connect();
    ASSERT_TRUE(DataCenter::downloaded);

    for (int mode = 0; mode < kModeCount; ++mode)
        DataCenter::modes[mode] = distinctMode(40 + mode);
    startImport();
    // Moves the clock in 10 ms steps instead of settling, because settle() would run the import to
    // its end. The bound of 100000 steps is 1000 seconds of manual time and ends the loop if the
    // slices never come.
    for (int step = 0; step < 100000 && device().importSlices().size() < 3; ++step)
        clock.advance(std::chrono::milliseconds(10));
    ASSERT_EQ(device().importSlices().size(), 3u);
    channel->dropLink();
    settle();

    EXPECT_FALSE(DataCenter::connected);
    EXPECT_FALSE(DataCenter::downloaded);
    EXPECT_FALSE(transport().sending());
    EXPECT_EQ(transport().queuedCount(), 0u);
    // The answer to the third slice may still be under way when the link drops, so two
    // acknowledgements are as valid as three.
    EXPECT_LE(importAcks(), 3);
    // Slices 0 to 2 carried modes 0 to 2: mode 2 now holds seed 42, while mode 3 below still holds
    // seed 3.
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(device().state().modes[mode], distinctMode(40 + mode)) << mode;
    for (int mode = 3; mode < kModeCount; ++mode)
        EXPECT_EQ(device().state().modes[mode], distinctMode(mode)) << mode;

    connect();
    EXPECT_TRUE(DataCenter::downloaded);
    expectStoreMatchesDevice();
}

TEST_F(LinkLoss, LostAcknowledgementStopsTheImportWithoutDamage)
{
    VirtualDspSettings settings;
    // Counts from one: the third acknowledgement is the one for slice 2.
    settings.faults.withholdAck = 3;
    makeDevice(settings, tunedDevice());
    connect();
    for (int mode = 0; mode < kModeCount; ++mode)
        DataCenter::modes[mode] = distinctMode(60 + mode);
    startImport();
    settle();
    // Slice 2 arrived but its answer did not: the host sends nothing more.
    EXPECT_EQ(importAcks(), 2);
    EXPECT_EQ(device().importSlices(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(DataCenter::connected);
    EXPECT_FALSE(transport().sending());

    disconnect();
    connect();
    EXPECT_TRUE(DataCenter::downloaded);
    expectStoreMatchesDevice();
    // Slice 2 was stored although its answer was lost, hence seed 60 + 2, while slice 3 was never
    // sent and mode 3 keeps seed 3.
    EXPECT_EQ(DataCenter::modes[2], distinctMode(62));
    EXPECT_EQ(DataCenter::modes[3], distinctMode(3));
}

TEST_F(LinkLoss, CorruptedDownloadIsRefusedAndTheNextConnectionDeliversIt)
{
    VirtualDspSettings settings;
    settings.faults.corruptDownloadByte = 9000;
    makeDevice(settings, tunedDevice());
    std::vector<int> failures;
    int finished = 0;
    // Both subscriptions must exist before connect(), which runs the whole download. They are
    // declared after the variables their handlers capture by reference, so they are destroyed
    // first.
    TopicSubscription failed(topics::kDownloadFailed, [&](int reason) { failures.push_back(reason); });
    TopicSubscription done(topics::kDownloadFinished, [&](int) { ++finished; });
    connect();
    // Reported as a failure (the home screen closes the link), never as finished.
    EXPECT_EQ(failures, std::vector<int>{topics::kDownloadDamaged});
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(DataCenter::connected);
    EXPECT_FALSE(DataCenter::downloaded);
    EXPECT_EQ(DataCenter::modes[1], ModeModel());

    disconnect();
    connect();
    EXPECT_TRUE(DataCenter::downloaded);
    expectStoreMatchesDevice();
}

} // namespace
} // namespace korvell
