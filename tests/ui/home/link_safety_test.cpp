// The home screen against the virtual DSP: commands that act on the DSP refuse
// to run without a link and say why, what was done is confirmed, and a download
// that cannot be used is reported as a failure with the link closed.
#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/localization/app_localizations.h"
#include "core/models/bluetooth.h"
#include "core/models/device.h"
#include "core/models/keyed_debouncer.h"
#include "core/models/volume.h"
#include "core/protocol/v1/password_message.h"
#include "core/protocol/v1/rename_message.h"
#include "core/protocol/v1/reserve1_message.h"
#include "core/protocol/v1/reset_message.h"
#include "core/protocol/v1/save_message.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"
#include "ui/home/command_bar.h"
#include "ui/home/connection_area.h"
#include "ui/home/device_dialog.h"
#include "ui/home/header_bar.h"
#include "ui/home/import_dialog.h"
#include "ui/home/download_dialog.h"
#include "ui/home/my_home_page.h"
#include "ui/home/verify_dialog.h"
#include "ui/home/write_mode_dialog.h"
#include "ui/pages/about/about_page.h"
#include "ui/pages/about/change_password_dialog.h"
#include "ui/pages/about/rename_dialog.h"
#include "ui/pages/about/restore_dialog.h"
#include "ui/shell/toast.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"

#include "virtual_dsp_home_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace korvell {
namespace {

// Drives the home screen's widgets with real mouse and key events and judges each command by three
// things: the last toast, the static DataCenter store and the state of the virtual device. Tests
// that need a link call makeDevice() first and then connect(), except the password test, which
// goes through the device dialog. Time is manual, so timed work such as linking, downloading or
// writing moves on only when a test advances the clock or runs it until idle; checks placed before
// that step see the screen midway. The store outlives a page, so a failed connection and its retry
// can be compared within one test.
class LinkSafetyTest : public testing::VirtualDspHomeFixture {
protected:
    // What an accepted connection does: the link, then the initialisation
    // dialog over the download, until every timer has fired.
    void connect()
    {
        // The id comes from the virtual device itself, so makeDevice() must have run before. This
        // path skips the device dialog and its password prompt.
        BluetoothLECommunicator::instance().connect(dsp->device().settings().deviceId);
        clock.advance(std::chrono::milliseconds(50));
        // Published by hand because no device dialog takes part here. It follows the 50 ms step so
        // that the link work due in that time has run before the download is announced.
        TopicBus::instance().publish(topics::kDownloadStarted, 0);
        // On return no timer is pending: the download has either finished or failed, and callers
        // can check the outcome at once.
        clock.runUntilIdle();
        QApplication::processEvents();
    }

    // isVisibleTo() asks whether the banner would show if the window did, so the answer does not
    // depend on the window itself being on screen.
    bool bannerShown() const { return home->headerBar()->offlineBanner()->isVisibleTo(window.get()); }
    CommandBar* bar() const { return home->commandBar(); }
    // The index must follow the page order: with another page type at 3 the cast gives null, and
    // the callers dereference the result.
    AboutPage* about() const { return qobject_cast<AboutPage*>(home->page(3)); }

    QString presetPath(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // GoogleTest builds a new fixture object for each test, and the directory is deleted with it,
    // so a preset saved by one test is never found by another.
    QTemporaryDir folder;
};

TEST_F(LinkSafetyTest, OfflineTheDeviceCommandsSayWhyAndEditingStaysPossible)
{
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(home->headerBar()->offlineBanner()->text(), QStringLiteral("Offline: changes stay in this console"));

    click(bar()->writeButton());
    EXPECT_EQ(openOverlay<WriteModeDialog>(), nullptr);
    EXPECT_EQ(Toast::lastText(), QStringLiteral("Not written: no DSP is linked. Connect a DSP to write a mode into it."));
    EXPECT_EQ(DataCenter::savedModes, 0);

    // An answer is prepared although none should be needed. The empty extensions list below then
    // shows that the link is checked before the file dialog, not after a file was chosen.
    files.openPath = presetPath("never-asked.tuner");
    click(bar()->importButton());
    EXPECT_TRUE(files.extensions.empty()) << "no file is asked for";
    EXPECT_EQ(openOverlay<ImportDialog>(), nullptr);
    EXPECT_EQ(Toast::lastText(),
              QStringLiteral("Not imported: no DSP is linked. Connect a DSP to import a preset into it."));

    // VERIFY behaves like WRITE and IMPORT: pressed, it says why it cannot run.
    ClickButton* verify = home->headerBar()->verifyButton();
    EXPECT_TRUE(verify->hasAction());
    EXPECT_EQ(verify->textColor(), bar()->writeButton()->textColor()) << "as bright as WRITE";
    click(verify);
    EXPECT_EQ(openOverlay<VerifyDialog>(), nullptr);
    EXPECT_EQ(Toast::lastText(),
              QStringLiteral("Not verified: no DSP is linked. Connect a DSP to compare its settings with the console's."));

    // The console still edits its own values and saves them for later.
    Volume::setOutput(2, -6.5);
    // Volumes are stored as whole hundredths: -6.5 becomes -650.
    EXPECT_EQ(DataCenter::activeMode.volumes[2], -650);
    // The chosen name has no extension; saving adds .tuner, which both the toast and the file on
    // disk must show.
    files.savePath = presetPath("door-setup");
    click(bar()->saveButton());
    EXPECT_EQ(Toast::lastText(), QStringLiteral("Saved to door-setup.tuner"));
    EXPECT_TRUE(QFileInfo::exists(presetPath("door-setup.tuner")));
}

TEST_F(LinkSafetyTest, OfflineTheAboutPageRefusesWhatActsOnTheDevice)
{
    // Pointers to the getters, not to the buttons, keep the table independent of the page; each
    // button is looked up when its row runs.
    const struct {
        ClickButton* (AboutPage::*button)() const;
        const char* toast;
    } refused[] = {
        {&AboutPage::passwordButton, "Password not changed: no DSP is linked. Connect the DSP first."},
        {&AboutPage::restoreButton,
         "Nothing restored: no DSP is linked. Connect the DSP to restore its factory settings."},
        {&AboutPage::renameButton,
         "Not renamed: no DSP is linked. Channel names are stored on the DSP; connect it first."},
    };
    for (const auto& command : refused) {
        // Cleared for each row, so the text checked below can only come from this click.
        Toast::clearLastText();
        click((about()->*command.button)());
        EXPECT_EQ(Toast::lastText(), QString::fromUtf8(command.toast));
        EXPECT_EQ(openOverlay<ChangePasswordDialog>(), nullptr);
        EXPECT_EQ(openOverlay<RestoreDialog>(), nullptr);
        EXPECT_EQ(openOverlay<RenameDialog>(), nullptr);
    }

    // The name is stored before notify(), so that listeners woken by it read the new value.
    DataCenter::reserveButtons[0] = "Sub boost";
    Device::notify();
    CheckButton* reserve = about()->reserveButton(0);
    // A disabled button ignores the click, and the two checks for an unswitched state would then
    // hold without the refusal having run.
    ASSERT_TRUE(reserve->isEnabled());
    click(reserve);
    EXPECT_FALSE(reserve->isChecked());
    EXPECT_FALSE(DataCenter::reserveFlags[0]);
    EXPECT_EQ(Toast::lastText(),
              QStringLiteral("Not switched: no DSP is linked. Reserve buttons act on the DSP; connect it first."));
}

TEST_F(LinkSafetyTest, LinkedTheCommandsRunAndSayWhatWasDone)
{
    makeDevice();
    connect();
    ASSERT_TRUE(DataCenter::downloaded);
    EXPECT_FALSE(bannerShown());

    click(bar()->writeButton());
    WriteModeDialog* write = openOverlay<WriteModeDialog>();
    ASSERT_NE(write, nullptr);
    // Buttons count from zero while the text counts from one: button 3 is reported as mode 4 and
    // sets bit 3, value 8, in the device's savedModes mask.
    click(write->modeButton(3));
    clock.runUntilIdle();
    EXPECT_EQ(Toast::lastText(), QStringLiteral("Mode 4 written to the DSP"));
    EXPECT_EQ(commandsSeen(SaveMessage::kCode), 1);
    EXPECT_EQ(dsp->device().state().savedModes & (1 << 3), 1 << 3);

    // Here the name already ends in .tuner and must not get a second one. The saved file is also
    // the input of the import that follows.
    files.savePath = presetPath("door-setup.tuner");
    click(bar()->saveButton());
    EXPECT_EQ(Toast::lastText(), QStringLiteral("Saved to door-setup.tuner"));

    files.openPath = presetPath("door-setup.tuner");
    click(bar()->importButton());
    // The dialog is still open because the transfer waits for the manual clock; once the clock has
    // run idle it must have closed by itself.
    ASSERT_NE(openOverlay<ImportDialog>(), nullptr);
    clock.runUntilIdle();
    EXPECT_EQ(openOverlay<ImportDialog>(), nullptr);
    EXPECT_EQ(dsp->device().importSlices().size(), 8u);
    EXPECT_EQ(Toast::lastText(), QStringLiteral("door-setup.tuner imported into the DSP"));
}

TEST_F(LinkSafetyTest, LinkedThePasswordChangeAndTheFactoryRestoreAreConfirmed)
{
    makeDevice();
    connect();
    ASSERT_TRUE(DataCenter::downloaded);

    click(about()->passwordButton());
    ChangePasswordDialog* password = openOverlay<ChangePasswordDialog>();
    ASSERT_NE(password, nullptr);
    QTest::keyClicks(password->passwordField(), QStringLiteral("246810"));
    QTest::keyClicks(password->confirmationField(), QStringLiteral("246810"));
    click(password->okButton());
    clock.runUntilIdle();
    EXPECT_EQ(openOverlay<ChangePasswordDialog>(), nullptr);
    EXPECT_EQ(Toast::lastText(), QStringLiteral("New connect password set on the DSP"));
    // The digits are typed as text, but the device compares a number.
    EXPECT_TRUE(dsp->device().passwordMatches(246810));

    click(about()->restoreButton());
    RestoreDialog* restore = openOverlay<RestoreDialog>();
    ASSERT_NE(restore, nullptr);
    click(restore->restoreButton());
    // Checked before the clock moves: this confirmation appears with the click, unlike the
    // password's, which is read after the timers have run.
    EXPECT_EQ(Toast::lastText(), QStringLiteral("Factory settings restored on the DSP"));
    clock.runUntilIdle();
    EXPECT_EQ(commandsSeen(ResetMessage::kCode), 1);
    EXPECT_TRUE(DataCenter::downloaded) << "the DSP's next download filled the store";
}

TEST_F(LinkSafetyTest, ALinkLostWhileTheWriteDialogIsOpenWritesNothing)
{
    makeDevice();
    connect();
    click(bar()->writeButton());
    WriteModeDialog* write = openOverlay<WriteModeDialog>();
    ASSERT_NE(write, nullptr);
    // The dialog was opened with a link and stays open without one, so the link has to be checked
    // again when a mode button is pressed, not only when the dialog opens.
    BluetoothLECommunicator::instance().disconnect();
    clock.runUntilIdle();
    EXPECT_TRUE(bannerShown());
    click(write->modeButton(3));
    clock.runUntilIdle();
    EXPECT_EQ(Toast::lastText(), QStringLiteral("Not written: no DSP is linked. Connect a DSP to write a mode into it."));
    EXPECT_EQ(commandsSeen(SaveMessage::kCode), 0);
    EXPECT_EQ(dsp->device().state().savedModes & (1 << 3), 0);
}

TEST_F(LinkSafetyTest, ADamagedDownloadIsAFailureAndTheLinkIsClosed)
{
    VirtualDspSettings settings;
    settings.faults.corruptDownloadByte = 9000;
    VirtualDspState state;
    // Differs from the store's 0, so the two outcomes can be told apart: 0 after the damaged
    // download, -9 after the good one.
    state.working.masterVolume = -9;
    makeDevice(settings, state);
    connect();

    EXPECT_EQ(openOverlay<DownloadDialog>(), nullptr);
    EXPECT_EQ(Toast::lastText(), QStringLiteral("The DSP's settings arrived damaged (checksum error). The link was "
                                                "closed: please connect again."));
    EXPECT_FALSE(DataCenter::connected);
    EXPECT_FALSE(DataCenter::downloaded);
    // The device's end is checked as well as the store's flag, since either could change without
    // the other.
    EXPECT_FALSE(dsp->device().connected());
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(DataCenter::activeMode.masterVolume, 0) << "nothing of the damaged download was taken";

    // The fault fires once: the next connection brings the device's settings.
    connect();
    EXPECT_TRUE(DataCenter::downloaded);
    EXPECT_EQ(DataCenter::activeMode.masterVolume, -9);
    EXPECT_FALSE(bannerShown());
}

TEST_F(LinkSafetyTest, ADownloadCutShortIsAFailureAndKeepsTheModeNumberItCarried)
{
    VirtualDspSettings settings;
    // The body ends inside the fifth mode record, after its mode number.
    settings.faults.shortenDownloadBody = 62 + 4 * 3018 + 30;
    VirtualDspState state;
    // Differs from the number in the cut record. The body holds 62 bytes, four whole records of
    // 3018 and 30 bytes more, 12164 in all, so the last mode number read is the fifth record's, 4
    // counted from zero.
    state.activeIndex = 2;
    makeDevice(settings, state);
    connect();

    EXPECT_EQ(Toast::lastText(),
              QStringLiteral("The DSP's settings arrived incomplete. The link was closed: please connect again."));
    // The number read last stays in the store even though the download failed; only the complete
    // download below brings back the device's own 2.
    EXPECT_EQ(DataCenter::activeIndex, 4);
    EXPECT_FALSE(DataCenter::downloaded);
    EXPECT_FALSE(DataCenter::connected);

    connect();
    EXPECT_TRUE(DataCenter::downloaded);
    EXPECT_EQ(DataCenter::activeIndex, 2);
}

TEST_F(LinkSafetyTest, AWrongPasswordKeepsThePromptAndTheNextDigitsReconnectByThemselves)
{
    VirtualDspSettings settings;
    settings.passwordRequired = true;
    settings.password = 123456;
    settings.rssi = -67;
    makeDevice(settings);
    click(home->headerBar()->connectionArea()->button());
    auto* dialog = openOverlay<DeviceDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->scanStatus()->text(), QStringLiteral("Scanning for devices…"));
    clock.advance(std::chrono::milliseconds(50));
    ASSERT_EQ(dialog->list()->count(), 1);
    EXPECT_EQ(dialog->scanResults()[0].rssi, -67);
    // Item views take mouse input on their viewport, and visualItemRect() is in viewport
    // coordinates, so the click has to go there and not to the list.
    const QRect entry = dialog->list()->visualItemRect(dialog->list()->item(0));
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
    // A fixed step instead of running until idle leaves later timers pending, so the prompt is
    // examined while it waits for input.
    clock.advance(std::chrono::milliseconds(500));
    QApplication::processEvents();
    ASSERT_TRUE(dialog->passwordPrompt()->isVisible());
    EXPECT_TRUE(dialog->passwordField()->hasFocus());

    // No button is pressed after the digits: the sixth one submits the password.
    QTest::keyClicks(dialog->passwordField(), "111111");
    clock.advance(std::chrono::milliseconds(500));
    QApplication::processEvents();
    EXPECT_FALSE(dsp->linked()) << "the wrong password drops the link";
    // The same dialog object must still be open, which also keeps the pointer valid for the second
    // attempt.
    ASSERT_EQ(openOverlay<DeviceDialog>(), dialog);
    EXPECT_TRUE(dialog->passwordPrompt()->isVisible());
    EXPECT_EQ(dialog->passwordError()->text(), QStringLiteral("The password is incorrect, please re-enter"));
    EXPECT_TRUE(dialog->passwordError()->isVisible());

    // Typed without clearing the field, so the rejected digits must not remain in front of these.
    // The link is down by now, and entering the password has to bring it up again.
    QTest::keyClicks(dialog->passwordField(), "123456");
    clock.advance(std::chrono::seconds(2));
    QApplication::processEvents();
    EXPECT_EQ(openOverlay<DeviceDialog>(), nullptr) << "accepted without another tap";
    EXPECT_TRUE(dsp->device().passwordAccepted());
    clock.advance(std::chrono::seconds(5));
    QApplication::processEvents();
    EXPECT_TRUE(DataCenter::connected);
    EXPECT_TRUE(DataCenter::downloaded);
    EXPECT_FALSE(console.contains("123456"));
}

TEST_F(LinkSafetyTest, TextsExistInChinese)
{
    // Set before the new page is built, because the fixture's page was created under the earlier
    // language. The setting is process-wide; forgetHome() returns it to English.
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    // deleteLater() only schedules the deletion, so home is pointed at the new page at once; bar()
    // and the checks below go through it.
    home->deleteLater();
    home = new MyHomePage(QStringLiteral("KORVELL"), window.get());
    window->layout()->addWidget(home);
    // A widget added to the layout of a visible window is shown by a queued call, so events must
    // run before its banner and buttons are used.
    QApplication::processEvents();
    EXPECT_EQ(home->headerBar()->offlineBanner()->text(), QStringLiteral("离线：更改只保存在本控制台"));
    click(bar()->writeButton());
    EXPECT_EQ(Toast::lastText(), QStringLiteral("未写入：没有连接DSP。请先连接DSP再写入模式。"));
    files.savePath = presetPath("door-setup");
    click(bar()->saveButton());
    EXPECT_EQ(Toast::lastText(), QStringLiteral("已保存到door-setup.tuner"));
}

} // namespace
} // namespace korvell
