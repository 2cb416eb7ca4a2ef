// Connecting to the virtual DSP and checking it from the home screen, by
// clicks and keys: the password after a wrong one, the check that follows
// "Send the console's values", and the choice a connection asks for when the
// console holds changes made offline.
#include "core/protocol/v1/authenticate_message.h"
#include "core/protocol/v1/effect_message.h"
#include "core/protocol/v1/init_message.h"
#include "core/history/history.h"
#include "core/models/history_replay.h"
#include "core/models/volume.h"
#include "core/protocol/v1/volume_message.h"
#include "ui/home/download_dialog.h"
#include "ui/home/import_dialog.h"
#include "ui/home/verify_dialog.h"

#include "virtual_dsp_home_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace korvell {
namespace {

// Adds nothing to the fixture. These tests start without an offline edit, and each makes its own
// device with the settings or faults it needs.
class ConnectFlowTest : public testing::VirtualDspHomeFixture {};

// Output 1L stands at -3 dB in the DSP; the installer sets it to -10 dB offline.
class OfflineChangesTest : public testing::VirtualDspHomeFixture {
protected:
    // Leaves the device made but not linked, and the console one edit ahead of it. Every test of
    // this class starts from that difference.
    void SetUp() override
    {
        VirtualDspHomeFixture::SetUp();
        VirtualDspState state;
        // Levels are stored in hundredths of a dB, so -300 is -3.00 dB. The working values are
        // then copied into mode 0, so both agree.
        state.working.volumes[0] = -300;
        state.modes[0] = state.working;
        makeDevice({}, state);
        // Takes dB, not hundredths: -10.0 is stored as -1000.
        Volume::setOutput(0, -10.0);
        settle();
        // The tests below rest on this edit being in the history, so set-up stops here if it is
        // not.
        ASSERT_TRUE(History::canUndo());
    }

    // Connects by hand and returns the choice the connection asks for.
    VerifyDialog* connectWithChanges()
    {
        // The dialog can be looked up only after settle, when the link, the download and the
        // comparison have run their course.
        connectByHand();
        settle();
        return openOverlay<VerifyDialog>();
    }
};

TEST_F(ConnectFlowTest, TheRightPasswordAfterAWrongOneReachesTheDspWhenTheDeviceIsTappedAgain)
{
    VirtualDspSettings settings;
    settings.passwordRequired = true;
    settings.password = 246810;
    makeDevice(settings);

    DeviceDialog* dialog = connectByHand();
    ASSERT_NE(dialog, nullptr);
    // The clock is moved in short steps here, so the prompt and the dropped link can be checked
    // between them.
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(dialog->passwordField()->isVisible());
    QTest::keyClicks(dialog->passwordField(), "111111");
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(Toast::lastText(), QStringLiteral("The password is incorrect, please re-enter"));
    EXPECT_FALSE(dsp->linked()) << "the console drops the link after a wrong password";

    // The installer taps the DSP again, the DSP asks, the installer types.
    tapDevice(dialog);
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(dsp->linked());
    ASSERT_TRUE(dialog->passwordField()->isVisible());
    QTest::keyClicks(dialog->passwordField(), "246810");
    settle();

    // One frame for the wrong password and one for the right one. A third would mean that digits
    // were sent twice.
    EXPECT_EQ(commandsSeen(AuthenticateMessage::kCode), 2);
    EXPECT_TRUE(device().passwordAccepted());
    EXPECT_EQ(openOverlay<DeviceDialog>(), nullptr);
    EXPECT_TRUE(DataCenter::downloaded);
    EXPECT_EQ(device().downloadsSent(), 1);
}

TEST_F(ConnectFlowTest, TheCheckAfterSendingTheConsoleValuesGreetsTheDspAndShowsItsResult)
{
    makeDevice();
    connectByHand();
    settle();
    ASSERT_TRUE(DataCenter::downloaded);
    auto faults = device().settings().faults;
    // Installed after the first download, so the console still holds the old level of output 4
    // when the DSP moves to -1500, which is -15.00 dB. That gives VERIFY a difference to find.
    faults.changeBeforeDownload = [](VirtualDspState& state) { state.working.volumes[4] = -1500; };
    device().setFaults(faults);

    click(home->headerBar()->verifyButton());
    settle();
    VerifyDialog* first = openOverlay<VerifyDialog>();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->sendButton()->isVisible());
    // Counted just before the click, so the comparison below measures only what sending and its
    // check add.
    const int greetings = commandsSeen(InitMessage::kCode);
    click(first->sendButton());
    settle();

    // The values go out as eight slices, 0 to 7 in that order, followed by a single effect
    // command.
    EXPECT_EQ(device().importSlices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(commandsSeen(EffectMessage::kCode), 1);
    EXPECT_EQ(commandsSeen(InitMessage::kCode), greetings + 1) << "the check greets the DSP again";
    // One download for the connection, one for VERIFY and one for the check after sending.
    EXPECT_EQ(device().downloadsSent(), 3);
    VerifyDialog* again = openOverlay<VerifyDialog>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->status()->text(), QStringLiteral("No differences: the console and the device hold the same values."));
    // The console's level won: the DSP was brought to it, and not the other way round.
    EXPECT_EQ(device().state().working.volumes[4], DataCenter::activeMode.volumes[4]);
}

TEST_F(OfflineChangesTest, ConnectingListsTheDifferencesAndReplacesNothingBeforeAChoice)
{
    VerifyDialog* choice = connectWithChanges();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(openOverlay<DownloadDialog>(), nullptr);
    EXPECT_TRUE(choice->list()->isVisible());
    // Rows hang under a group item, so the difference is the first child of the first top-level
    // item. Column 1 holds the console's value and column 2 the device's: -1000 is shown as −10.00
    // dB, with a true minus sign (U+2212) instead of a hyphen.
    ASSERT_EQ(choice->list()->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = choice->list()->topLevelItem(0)->child(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(1), QStringLiteral("\u221210.00 dB"));
    EXPECT_EQ(row->text(2), QStringLiteral("\u22123.00 dB"));
    EXPECT_EQ(choice->takeButton()->text(), QStringLiteral("TAKE THE DEVICE'S VALUES"));
    EXPECT_EQ(choice->sendButton()->text(), QStringLiteral("SEND THE CONSOLE'S VALUES"));
    // While the question is open both sides keep their own value, and the download does not count
    // as done.
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -1000);
    EXPECT_TRUE(History::canUndo());
    EXPECT_FALSE(DataCenter::downloaded);
    EXPECT_EQ(device().state().working.volumes[0], -300);
}

TEST_F(OfflineChangesTest, TakingTheDeviceValuesReplacesTheConsolesAndSendsNothing)
{
    VerifyDialog* choice = connectWithChanges();
    ASSERT_NE(choice, nullptr);
    // Counted after the connection has read the device. An equal count afterwards shows that
    // taking the values needs no further command.
    const std::size_t commands = device().commandsSeen().size();
    click(choice->takeButton());
    settle();
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -300);
    EXPECT_TRUE(DataCenter::downloaded);
    EXPECT_FALSE(History::canUndo()) << "the installer chose the device's values";
    EXPECT_EQ(device().commandsSeen().size(), commands) << "the DSP hears nothing";
    EXPECT_TRUE(device().importSlices().empty());
    EXPECT_EQ(openOverlay<VerifyDialog>(), nullptr);
}

TEST_F(OfflineChangesTest, SendingTheConsoleValuesImportsThemKeepsTheHistoryAndChecksAgain)
{
    VerifyDialog* choice = connectWithChanges();
    ASSERT_NE(choice, nullptr);
    click(choice->sendButton());
    settle();
    EXPECT_EQ(device().importSlices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(commandsSeen(EffectMessage::kCode), 1);
    // Both sides now hold the offline edit, -10.00 dB, in place of the DSP's -3.00 dB.
    EXPECT_EQ(device().state().working.volumes[0], -1000);
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -1000);
    EXPECT_TRUE(DataCenter::downloaded);
    VerifyDialog* check = openOverlay<VerifyDialog>();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->status()->text(), QStringLiteral("No differences: the console and the device hold the same values."));

    // The offline edit is still undoable, and its undo reaches the DSP.
    click(check->cancelButton());
    EXPECT_TRUE(History::canUndo());
    ASSERT_TRUE(HistoryReplay::undo());
    settle();
    // Undo returns to what the console held before the edit, 0 dB. The DSP's earlier -300 was
    // never taken over, so it is not part of the history.
    EXPECT_EQ(device().state().working.volumes[0], 0);
}

TEST_F(OfflineChangesTest, LeavingWithoutAChoiceKeepsTheConsoleValuesAndEndsTheLink)
{
    VerifyDialog* choice = connectWithChanges();
    ASSERT_NE(choice, nullptr);
    click(choice->cancelButton());
    settle();
    // Leaving the question also drops the link, so the console never stays connected with the
    // difference undecided.
    EXPECT_FALSE(DataCenter::connected);
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -1000);
    EXPECT_TRUE(History::canUndo());
    EXPECT_TRUE(device().importSlices().empty());

    // Still unseen: the next connection asks again.
    ASSERT_NE(connectWithChanges(), nullptr);
}

TEST_F(OfflineChangesTest, AnOfflineEditUndoneLeavesNothingToChoose)
{
    // With its only edit undone the console has no change of its own to protect, so the connection
    // takes the device's -300 without asking.
    ASSERT_TRUE(HistoryReplay::undo());
    settle();
    connectByHand();
    settle();
    EXPECT_EQ(openOverlay<VerifyDialog>(), nullptr);
    EXPECT_TRUE(DataCenter::downloaded);
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -300);
}

TEST_F(OfflineChangesTest, EditsTheDspHeardBeforeTheLinkEndedAreNoOfflineChanges)
{
    // Into step with the DSP first (the device's values taken), then an edit while linked.
    VerifyDialog* choice = connectWithChanges();
    // This first choice comes from the edit made in SetUp. It has to be settled before the linked
    // edit can be tested alone.
    ASSERT_NE(choice, nullptr);
    click(choice->takeButton());
    settle();
    Volume::setOutput(1, -4.0);
    settle();
    // The DSP has heard the edit, -4.00 dB stored as -400, before the link ends. That is what
    // makes it no offline change.
    EXPECT_EQ(device().state().working.volumes[1], -400);
    click(home->headerBar()->connectionArea()->button()); // DISCONNECT
    settle();
    ASSERT_FALSE(DataCenter::connected);

    connectByHand();
    settle();
    EXPECT_EQ(openOverlay<VerifyDialog>(), nullptr);
    EXPECT_TRUE(DataCenter::downloaded);
    // The download on reconnecting brings back the value sent earlier, so nothing is lost by not
    // asking.
    EXPECT_EQ(DataCenter::activeMode.volumes[1], -400);
}

} // namespace
} // namespace korvell
