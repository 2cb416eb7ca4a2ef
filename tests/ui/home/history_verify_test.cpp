/*
 * Tests undo and redo on the home screen, and the dialog that compares the console's values with
 * the device's. A test changes the store through the models, then presses keys or clicks header
 * buttons and reads the store, the tooltips or the last toast. Most dialog tests skip the reading
 * of the device: they hand showResult a ready-made result and check the list, the buttons and what
 * closing does. History, store and running check are static state shared between tests, so the
 * fixture starts a new history and abandons a check still under way.
 */
#include "core/history/history.h"
#include "core/models/equalizer.h"
#include "core/localization/app_localizations.h"
#include "core/models/device.h"
#include "core/models/volume.h"
#include "core/store/data_center.h"
#include "core/verify/device_verification.h"
#include "ui/home/header_bar.h"
#include "ui/home/parameter_text.h"
#include "ui/home/verify_dialog.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/icon_button.h"

#include "home_fixture.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvell {
namespace {

using Outcome = DeviceVerification::Outcome;

// The undo/redo keys and buttons of the home screen and the VERIFY dialog.
class HistoryAndVerifyTest : public testing::UiHostFixture {
protected:
    void SetUp() override
    {
        UiHostFixture::SetUp();
        platform.setSynchronousReplies(true);
        // Steps left by an earlier test could otherwise still be undone, while the tooltip test
        // expects "Nothing to undo" at its start.
        History::reset(History::ResetReason::Download);
    }
    void TearDown() override
    {
        // A test may end with its dialog open, so the check is dropped before the base class
        // deletes the window.
        DeviceVerification::abandon();
        UiHostFixture::TearDown();
    }

    // Kept out of SetUp so that a test can set the language before the widgets are made.
    void build()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        home = new MyHomePage(QStringLiteral("KORVELL"), window.get());
        layout->addWidget(home);
        showWindow();
        // Qt gives a widget the keyboard focus at once only in an active window, so this follows
        // showWindow, which waits for that.
        home->setFocus();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(home, key, modifiers); }

    // Opens the dialog without the header's button, so a test needs neither a connected device nor
    // a finished download.
    VerifyDialog* openVerifyDialog()
    {
        auto* dialog = new VerifyDialog(home);
        dialog->open();
        return dialog;
    }

    // A result with one difference in MODE 2 on output 0, one on the whole of MODE 2 and one of the device.
    static DeviceVerification::Result differing()
    {
        DeviceVerification::Result result;
        result.outcome = Outcome::Differs;
        // Starting from the store makes the device equal to the console except for the three edits
        // below. The differences are written by hand, not computed, and must be kept in step with
        // those edits.
        result.device = DeviceParameterSet::fromStore();
        result.device.modes[1].volumes[0] = -1200;
        result.device.modes[1].masterVolume = -5;
        result.device.mutes[3] = 1;
        // An entry holds the mode's index, the parameter, the console's value and the device's
        // value. Index 1 is MODE 2; -1 marks a value that belongs to no mode.
        result.differences = {
            {1, ParameterId{Parameter::Volume, 0}, 0, -1200},
            {1, ParameterId{Parameter::MasterVolume}, 0, -5},
            {-1, ParameterId{Parameter::Mute, 3}, 0, 1},
        };
        return result;
    }

    MyHomePage* home = nullptr;
};

TEST_F(HistoryAndVerifyTest, UndoAndRedoKeysWorkAnywhereOnTheHomeScreen)
{
    build();
    // The store holds hundredths of a dB, so -3.0 becomes -300. This is the one step the keys
    // below undo and redo.
    Volume::setOutput(0, -3.0);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int volume;
    };
    // The rows build on one another: the third undoes again so that Ctrl+Y in the fourth has
    // something to redo.
    const std::vector<Key> keys{
        {Qt::Key_Z, Qt::ControlModifier, 0},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, -300},
        {Qt::Key_Z, Qt::ControlModifier, 0},
        {Qt::Key_Y, Qt::ControlModifier, -300},
        {Qt::Key_Y, Qt::ControlModifier, -300}, // nothing left to redo
    };
    for (const Key& key : keys) {
        press(key.key, key.modifiers);
        EXPECT_EQ(DataCenter::activeMode.volumes[0], key.volume);
    }
}

TEST_F(HistoryAndVerifyTest, HeaderButtonsNameTheStepTheyWouldApply)
{
    build();
    HeaderBar* header = home->headerBar();
    EXPECT_EQ(header->undoButton()->toolTip(), QStringLiteral("Nothing to undo"));
    DataCenter::outputNames[0] = "Tweeter L";
    Equalizer::setGain({0}, 11, -3.0);
    // With this gap the two gain changes are separate steps: the tooltip starts at −3.00, where
    // the first change ended, and not at 0.00.
    clock.advance(std::chrono::milliseconds(2000));
    Equalizer::setGain({0}, 11, -5.5);
    EXPECT_EQ(header->undoButton()->toolTip(),
              QStringLiteral("Undo: gain of band 12 on Tweeter L, \u22123.00 \u2192 \u22125.50 dB (Ctrl+Z)"));

    QTest::mouseClick(header->undoButton(), Qt::LeftButton);
    EXPECT_EQ(DataCenter::activeMode.equalizers[0][11].gain, -300);
    // Redo names the change in the same direction as undo did, −3.00 to −5.50; only the verb and
    // the key differ.
    EXPECT_EQ(header->redoButton()->toolTip(),
              QStringLiteral("Redo: gain of band 12 on Tweeter L, \u22123.00 \u2192 \u22125.50 dB (Ctrl+Y)"));
    QTest::mouseClick(header->redoButton(), Qt::LeftButton);
    EXPECT_EQ(DataCenter::activeMode.equalizers[0][11].gain, -550);
}

TEST_F(HistoryAndVerifyTest, ANewHistoryIsAnnouncedOnlyWhenSomethingCouldBeUndone)
{
    build();
    History::reset(History::ResetReason::ModeSwitch);
    EXPECT_TRUE(Toast::lastText().isEmpty());
    // This gives the next reset a step to throw away, which is what makes the same call show a
    // toast now.
    Volume::setOutput(1, -1.0);
    History::reset(History::ResetReason::ModeSwitch);
    EXPECT_EQ(Toast::lastText(), QStringLiteral("Another mode is active: undo starts anew."));
}

TEST_F(HistoryAndVerifyTest, VerifyIsOfferedOnlyWhileTheDeviceIsInitialised)
{
    build();
    connectDevice();
    EXPECT_FALSE(home->headerBar()->verifyButton()->hasAction()) << "it waits for the download";
    DataCenter::downloaded = true;
    // Setting the flag tells nobody; the header offers the button only after this notification.
    Device::notify();
    EXPECT_TRUE(home->headerBar()->verifyButton()->hasAction());
    QTest::mouseClick(home->headerBar()->verifyButton(), Qt::LeftButton);
    VerifyDialog* dialog = openOverlay<VerifyDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(DeviceVerification::running());
    EXPECT_FALSE(dialog->takeButton()->hasAction()) << "nothing to take while reading";
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(openOverlay<VerifyDialog>(), nullptr);
    // Closing the dialog must end the check too, or it would go on for a dialog that is gone.
    EXPECT_FALSE(DeviceVerification::running());
}

TEST_F(HistoryAndVerifyTest, DifferenceListIsGroupedByModeAndOutputWithACount)
{
    build();
    DataCenter::outputNames[0] = "Tweeter L";
    DataCenter::outputNames[3] = "Woofer R";
    VerifyDialog* dialog = openVerifyDialog();
    dialog->showResult(differing());
    EXPECT_EQ(dialog->status()->text(), QStringLiteral("3 differences"));
    QTreeWidget* list = dialog->list();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // A title holds the mode, the output's name and the number of entries. The master volume has
    // no output and goes under "whole mode"; mode -1 becomes "Device".
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("MODE 2 \u00B7 Tweeter L  (1)"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("MODE 2 \u00B7 whole mode  (1)"));
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("Device \u00B7 Woofer R  (1)"));
    const QTreeWidgetItem* volume = list->topLevelItem(0)->child(0);
    EXPECT_EQ(volume->text(0), QStringLiteral("volume"));
    // Column 1 is the console's value and column 2 the device's, each written to suit its
    // parameter: -1200 as −12.00 dB, a mute of 1 as "muted".
    EXPECT_EQ(volume->text(1), QStringLiteral("0.00 dB"));
    EXPECT_EQ(volume->text(2), QStringLiteral("\u221212.00 dB"));
    const QTreeWidgetItem* mute = list->topLevelItem(2)->child(0);
    EXPECT_EQ(mute->text(1), QStringLiteral("playing"));
    EXPECT_EQ(mute->text(2), QStringLiteral("muted"));
    EXPECT_TRUE(dialog->takeButton()->hasAction());
    EXPECT_TRUE(dialog->sendButton()->hasAction());
}

TEST_F(HistoryAndVerifyTest, DifferencesOfOneOutputStayTogetherWhateverTheirOrder)
{
    build();
    DataCenter::outputNames[3] = "Woofer R";
    DeviceVerification::Result result = differing();
    // The comparison lists field by field: a mute of one output can come between
    // two differences of another.
    result.differences = {
        {-1, ParameterId{Parameter::Mute, 3}, 0, 1},
        {-1, ParameterId{Parameter::Mute, 5}, 0, 1},
        {-1, ParameterId{Parameter::OutputName, 3}, std::string("Woofer R"), std::string("Sub")},
        {1, ParameterId{Parameter::Volume, 3}, 0, -1200},
    };
    VerifyDialog* dialog = openVerifyDialog();
    dialog->showResult(result);
    QTreeWidget* list = dialog->list();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // The MODE 2 entry comes last in the input, yet its group is first. The mute and the name of
    // output 3 share one group although output 5 stands between them.
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("MODE 2 \u00B7 Woofer R  (1)"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Device \u00B7 Woofer R  (2)"));
    EXPECT_EQ(list->topLevelItem(2)->childCount(), 1);
    // The status counts differences, not groups: 1 + 2 + 1 = 4.
    EXPECT_EQ(dialog->status()->text(), QStringLiteral("4 differences"));
}

TEST_F(HistoryAndVerifyTest, TakingTheDeviceValuesChangesTheConsoleAndCancelDoesNot)
{
    build();
    const ModeModel working = DataCenter::activeMode;
    VerifyDialog* first = openVerifyDialog();
    first->showResult(differing());
    QTest::mouseClick(first->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(DataCenter::activeMode == working);
    EXPECT_EQ(DataCenter::mutes[3], 0);

    VerifyDialog* second = openVerifyDialog();
    second->showResult(differing());
    QTest::mouseClick(second->takeButton(), Qt::LeftButton);
    EXPECT_EQ(openOverlay<VerifyDialog>(), nullptr);
    // The difference lies in modes[1], so the stored mode is checked here and not activeMode.
    EXPECT_EQ(DataCenter::modes[1].volumes[0], -1200);
    EXPECT_EQ(DataCenter::mutes[3], 1);
    EXPECT_EQ(Toast::lastText(), QStringLiteral("The console now holds the device's values."));
}

TEST_F(HistoryAndVerifyTest, SendingTheConsoleValuesStartsTheImport)
{
    build();
    connectDevice();
    VerifyDialog* dialog = openVerifyDialog();
    std::optional<ModalOverlay::Result> closed;
    // The choice reaches the opener as the result the dialog closes with, so the callback is set
    // before the click. An empty optional would mean the dialog never closed.
    dialog->setOnClosed([&](ModalOverlay::Result result) { closed = result; });
    dialog->showResult(differing());
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, ModalOverlay::Result(VerifyDialog::kSendConsoleValues));
}

TEST_F(HistoryAndVerifyTest, AgreementSaysSoAndAFailedCheckClosesWithAToast)
{
    build();
    VerifyDialog* agreed = openVerifyDialog();
    DeviceVerification::Result same;
    same.outcome = Outcome::Agreed;
    agreed->showResult(same);
    EXPECT_EQ(agreed->status()->text(), QStringLiteral("No differences: the console and the device hold the same values."));
    EXPECT_FALSE(agreed->list()->isVisible());
    EXPECT_FALSE(agreed->takeButton()->hasAction());
    EXPECT_EQ(agreed->cancelButton()->text(), QStringLiteral("CLOSE"));
    QTest::mouseClick(agreed->cancelButton(), Qt::LeftButton);

    VerifyDialog* lost = openVerifyDialog();
    // After a failed check showResult closes the dialog by itself, and the reason is left to the
    // toast.
    lost->showResult(DeviceVerification::Result{Outcome::LinkLost, {}, {}});
    EXPECT_EQ(openOverlay<VerifyDialog>(), nullptr);
    EXPECT_EQ(Toast::lastText(), VerifyDialog::failureText(Outcome::LinkLost));
    // The comparison above would also hold if both texts were empty.
    EXPECT_FALSE(Toast::lastText().isEmpty());
}

TEST_F(HistoryAndVerifyTest, TextsExistInChinese)
{
    // Its destructor runs however the test body is left, so later tests find English again.
    struct BackToEnglish {
        ~BackToEnglish() { AppLocalizations::setActive(AppLocalizations::Form::English); }
    } restore;
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    build();
    VerifyDialog* dialog = openVerifyDialog();
    dialog->showResult(differing());
    EXPECT_EQ(dialog->status()->text(), QStringLiteral("3 处差异"));
    // Only the first two characters are compared, as the output's name follows them.
    EXPECT_EQ(dialog->list()->topLevelItem(2)->text(0).left(2), QStringLiteral("设备"));
    EXPECT_EQ(dialog->list()->topLevelItem(0)->child(0)->text(0), QStringLiteral("音量"));
}

} // namespace
} // namespace korvell
