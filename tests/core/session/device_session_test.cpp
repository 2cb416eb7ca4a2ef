/*
 * Drives the shared DeviceSession over a simulated link and checks which frames are written, which
 * listeners are told and how the store changes. The DSP's answers arrive either as bytes injected
 * on the notify characteristic or as topics published straight on the TopicBus. Session, device,
 * store, password and bus are shared by all tests, so the fixture forgets the password around each
 * one, and listeners hear only as long as their handles live. Expected frames are built by the
 * message classes from the same values.
 */
#include "core/bus/topic_bus.h"
#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/history/history.h"
#include "core/link/bluetooth_le.h"
#include "core/link/session_password.h"
#include "core/models/device.h"
#include "core/protocol/v1/authenticate_message.h"
#include "core/protocol/v1/password_message.h"
#include "core/protocol/v1/reserve2_message.h"
#include "core/protocol/v1/reset_message.h"
#include "core/protocol/v1/save_message.h"
#include "core/session/device_session.h"
#include "core/session/parameter_view.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "support/core/host_fixture.h"
#include "support/core/recording_communicator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace korvell {
namespace {

using Authentication = DeviceSession::Authentication;

class DeviceSessionTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        Device::instance(); // follows the link, so the store knows when it is up
        // The password is kept outside the fixture, so one left by an earlier test would still be
        // there.
        SessionPassword::forget();
    }

    void TearDown() override
    {
        SessionPassword::forget();
        HostFixture::TearDown();
    }

    // Publishes the topic directly, so no reply bytes pass through the link.
    static void acknowledgeSlice() { TopicBus::instance().publish(topics::kImport, 1); }

    // The slices of the import frames written so far, in order.
    std::vector<int> writtenSlices()
    {
        // Pending writes are brought out first, so a slice that has just been queued is counted
        // too.
        flushWrites();
        std::vector<int> slices;
        // A first byte of 0xFA and a 2 in byte 4 pick the import frames out of everything written,
        // and byte 5 is the slice number. The size test comes first, as it keeps these indexes in
        // range.
        for (const Bytes& frame : writtenFrames())
            if (frame.size() > 5 && frame[0] == 0xFA && frame[4] == 2)
                slices.push_back(frame[5]);
        return slices;
    }

    // A reply of the DSP to the greeting, as it arrives on the link.
    void receiveReply(std::uint8_t status)
    {
        platform.injectValue(kDeviceId, BluetoothLE::kNotifyCharacteristic,
                             Bytes{0xEF, 0xF6, 0x03, status, 0x00, 0x00, status});
    }

    // Searches all frames written so far, so it proves that a frame went out, but not how often or
    // in what order.
    bool wasWritten(const Bytes& frame)
    {
        flushWrites();
        const std::vector<Bytes> frames = writtenFrames();
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    }

    DeviceSession& session = DeviceSession::instance();
};

TEST_F(DeviceSessionTest, ImportSendsEachSliceOnlyAfterTheDspAcknowledgedTheOneBefore)
{
    connectDevice();
    int refreshed = 0;
    const ListenerHandle device = Device::instance().addListener([&] { ++refreshed; });
    std::vector<int> heard;
    // The import runs only as long as this handle lives, so it has to be kept although nothing
    // else uses it.
    ListenerHandle import = session.import([&](int acknowledged) { heard.push_back(acknowledged); });

    // Slice 0 goes out at once, without waiting for an acknowledgement.
    EXPECT_EQ(writtenSlices(), std::vector<int>{0});
    // However long the DSP takes, nothing more goes out before it answers.
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(writtenSlices(), std::vector<int>{0});

    std::vector<int> expected{0};
    // Acknowledgement n releases slice n: after the third, slices 0 to 3 are written. Seven
    // acknowledgements therefore make eight slices, 0 to 7, and the redraw comes with the seventh.
    for (int acknowledged = 1; acknowledged <= ImportSequence::kAcknowledgements; ++acknowledged) {
        EXPECT_EQ(refreshed, 0) << "redrawn before the import completed";
        acknowledgeSlice();
        expected.push_back(acknowledged);
        EXPECT_EQ(writtenSlices(), expected);
        EXPECT_EQ(heard.back(), acknowledged);
    }
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(refreshed, 1) << "every screen is redrawn once the import completed";

    // Slice 7 is the last: its acknowledgement starts nothing.
    acknowledgeSlice();
    // One acknowledgement too many changes neither count: still 8 slices written and 7 calls
    // heard.
    EXPECT_EQ(writtenSlices().size(), std::size_t(ImportSequence::kSliceCount));
    EXPECT_EQ(heard.size(), std::size_t(ImportSequence::kAcknowledgements));
}

TEST_F(DeviceSessionTest, AnImportWhoseHandleEndedSendsNoFurtherSlice)
{
    connectDevice();
    int heard = 0;
    ListenerHandle import = session.import([&](int) { ++heard; });
    acknowledgeSlice();
    acknowledgeSlice();
    import.reset();
    acknowledgeSlice();
    // Slice 0 came from the start and slices 1 and 2 from the two acknowledgements. The third came
    // after the handle ended, so slice 3 stays unsent.
    EXPECT_EQ(writtenSlices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(heard, 2);
}

// The import dialog closes (and drops its handle) while it hears the completion.
TEST_F(DeviceSessionTest, AListenerMayEndTheImportWhileItHearsTheCompletion)
{
    connectDevice();
    int refreshed = 0;
    const ListenerHandle device = Device::instance().addListener([&] { ++refreshed; });
    // Declared on its own first, because the callback holds it by reference and resets it while
    // the session is still calling that callback.
    ListenerHandle import;
    import = session.import([&](int acknowledged) {
        if (acknowledged == ImportSequence::kAcknowledgements)
            import.reset();
    });
    for (int i = 0; i < ImportSequence::kAcknowledgements; ++i)
        acknowledgeSlice();
    EXPECT_FALSE(import.active());
    EXPECT_EQ(writtenSlices().size(), std::size_t(ImportSequence::kSliceCount));
    // Ending the handle inside the callback must neither lose the redraw nor cause a second one.
    EXPECT_EQ(refreshed, 1);
}

TEST_F(DeviceSessionTest, ThePasswordFlowTellsTheDialogEachAnswerOfTheDsp)
{
    struct Case {
        std::uint8_t status;
        std::vector<Authentication> heard;
    };
    const std::vector<Case> cases{
        {0x00, {Authentication::Accepted}},
        {0x01, {Authentication::PasswordNeeded}},
        {0x02, {Authentication::PasswordWrong}},
        {0x03, {}}, // a status the console does not know says nothing
    };
    connectDevice();
    for (const Case& c : cases) {
        std::vector<Authentication> heard;
        // The handle ends with each pass, so one status is never heard by the listener of another.
        const ListenerHandle listener = session.onAuthentication([&](Authentication a) { heard.push_back(a); });
        receiveReply(c.status);
        EXPECT_EQ(heard, c.heard) << "status " << int(c.status);
    }
}

TEST_F(DeviceSessionTest, TheEnteredPasswordGoesOutUnloggedAndIsKeptForTheLink)
{
    connectDevice();
    // Capturing starts before the password is sent, so a log line written during the send would be
    // caught.
    ConsoleCapture console;
    session.enterPassword(123456);
    EXPECT_TRUE(wasWritten(AuthenticateMessage(123456).data()));
    EXPECT_FALSE(console.contains("SENDING")) << "the password reached the console";
    EXPECT_EQ(SessionPassword::current(), 123456);

    // The password belongs to one link. When the link drops it is forgotten, and the next link
    // starts without one.
    platform.injectConnectionState(kDeviceId, BlueConnectionState::disconnected);
    EXPECT_EQ(SessionPassword::current(), std::nullopt);
}

TEST_F(DeviceSessionTest, FactoryRestoreErasesTheDeviceResetsTheStoreAndAnnouncesTheDownload)
{
    connectDevice();
    // Mode, source and a volume are moved to chosen values first, so the checks after the restore
    // show a reset and not an untouched store.
    DataCenter::selectMode(3);
    DataCenter::source = 2;
    DataCenter::activeMode.volumes[0] = 17;
    std::vector<History::ResetReason> resets;
    const ListenerHandle history = History::instance().addResetListener(
        [&](History::ResetReason reason, bool) { resets.push_back(reason); });
    int redrawn = 0;
    const ListenerHandle device = Device::instance().addListener([&] { ++redrawn; });
    std::vector<DeviceSession::DownloadCause> started;
    const ListenerHandle download =
        session.onDownloadStarted([&](DeviceSession::DownloadCause cause) { started.push_back(cause); });
    std::vector<int> payloads;
    // Listens on the bare topic beside the typed listener, to show that one announcement reaches
    // both.
    TopicSubscription topic(topics::kDownloadStarted, [&](int payload) { payloads.push_back(payload); });

    session.restoreFactorySettings();
    EXPECT_TRUE(wasWritten(ResetMessage().data()));
    EXPECT_EQ(ParameterView::activeIndex(), 0);
    EXPECT_EQ(ParameterView::source(), 0);
    // Compared with a freshly built ModeModel, so the test does not fix what the default volume
    // is.
    EXPECT_EQ(ParameterView::workingMode().volumes[0], ModeModel().volumes[0]);
    EXPECT_EQ(resets, std::vector<History::ResetReason>{History::ResetReason::FactoryRestore});
    // At least one redraw is needed; the exact number is left open.
    EXPECT_GE(redrawn, 1);
    EXPECT_TRUE(started.empty()) << "the download is announced after the dialog closed";

    // The restore itself announces nothing. This separate call does, and the typed listener gets
    // the cause while the topic carries the number 1.
    session.announceDownload(DeviceSession::DownloadCause::FactoryRestore);
    EXPECT_EQ(started, std::vector<DeviceSession::DownloadCause>{DeviceSession::DownloadCause::FactoryRestore});
    EXPECT_EQ(payloads, std::vector<int>{1}) << "other listeners of the topic hear what they heard before";
}

// The commands a screen refuses without a link: nothing is sent, nothing changes.
TEST_F(DeviceSessionTest, CommandsThatNeedTheDspAreRefusedWhileOffline)
{
    struct Command {
        std::string name;
        std::function<bool()> run;
        Bytes frame;
    };
    // Each command is paired with the one frame it must send once there is a link, built from the
    // same argument.
    const std::vector<Command> commands{
        {"write", [this] { return session.writeMode(2); }, SaveMessage(2).data()},
        {"password change", [this] { return session.changePassword(654321); }, PasswordMessage(654321).data()},
        {"reserve button", [this] { return session.setReserveButton(1, true); }, Reserve2Message(true).data()},
    };
    for (const Command& command : commands) {
        // Password and reserve flags outlive a pass, so both are cleared for the offline checks,
        // which expect neither to be set.
        SessionPassword::forget();
        DataCenter::reserveFlags = {};
        {
            // The recorder lives for one pass, so sent[0] can only be the frame of this command.
            RecordingCommunicator recorder;
            // The flag is switched directly, without connecting a device. The same command is
            // refused with it off and accepted with it on, so the flag alone decides.
            DataCenter::connected = false;
            EXPECT_FALSE(command.run()) << command.name;
            EXPECT_TRUE(recorder.sent.empty()) << command.name;
            EXPECT_EQ(SessionPassword::current(), std::nullopt) << command.name;
            EXPECT_FALSE(Device::instance().reserveButtonChecked(1)) << command.name;

            DataCenter::connected = true;
            EXPECT_TRUE(command.run()) << command.name;
            ASSERT_EQ(recorder.sent.size(), 1u) << command.name;
            EXPECT_EQ(recorder.sent[0].frame, command.frame) << command.name;
        }
    }
    // These two checks see the state after the last pass, since each pass clears it first. The
    // reserve button must therefore stay last in the list.
    EXPECT_EQ(SessionPassword::current(), std::nullopt) << "the reserve button left the password alone";
    EXPECT_TRUE(Device::instance().reserveButtonChecked(1));
}

TEST_F(DeviceSessionTest, LinkAndDownloadTopicsReachTheirTypedListeners)
{
    using Cause = DeviceSession::DownloadCause;
    using Failure = DeviceSession::DownloadFailure;
    std::vector<std::string> heard;
    // The listeners stay registered as long as their handles are in this vector.
    std::vector<ListenerHandle> handles;
    handles.push_back(session.onLinkDown([&] { heard.push_back("down"); }));
    handles.push_back(session.onDownloadStarted(
        [&](Cause cause) { heard.push_back(cause == Cause::Connection ? "after connection" : "after restore"); }));
    handles.push_back(session.onDownloadFinished([&] { heard.push_back("finished"); }));
    handles.push_back(session.onDownloadFailed(
        [&](Failure failure) { heard.push_back(failure == Failure::Damaged ? "damaged" : "incomplete"); }));
    handles.push_back(session.onStoreReplaced([&] { heard.push_back("replaced"); }));

    TopicBus& bus = TopicBus::instance();
    // Only payload 0 counts as the link going down; 1 and 2 must add nothing to the list.
    bus.publish(topics::kConnection, 1);
    bus.publish(topics::kConnection, 2);
    bus.publish(topics::kConnection, 0);
    session.announceDownload(Cause::Connection);
    bus.publish(topics::kDownloadFinished, 0);
    // The payload of this one topic tells the two failures apart.
    bus.publish(topics::kDownloadFailed, topics::kDownloadDamaged);
    bus.publish(topics::kDownloadFailed, topics::kDownloadIncomplete);
    session.announceStoreReplaced();
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "after connection", "finished", "damaged", "incomplete",
                                               "replaced"}));

    // Destroying the handles ends the listeners, so the same topics must now go unheard.
    handles.clear();
    heard.clear();
    bus.publish(topics::kConnection, 0);
    session.announceStoreReplaced();
    EXPECT_TRUE(heard.empty()) << "an ended handle still hears";
}

TEST_F(DeviceSessionTest, VerifyIsRefusedWithoutALinkAndStartsTheProgressAtZero)
{
    // Starting from 0.5 shows that the progress is really set back, even though the verification
    // is refused.
    DataCenter::downloadProgress = 0.5;
    bool done = false;
    EXPECT_FALSE(session.verify([&](const DeviceVerification::Result&) { done = true; }));
    EXPECT_EQ(ParameterView::downloadProgress(), 0.0);
    // Half a minute on the test clock gives any timer a refused call might have started the time
    // to fire; the callback must still not run.
    clock.advance(std::chrono::seconds(30));
    EXPECT_FALSE(done);
}

} // namespace
} // namespace korvell
