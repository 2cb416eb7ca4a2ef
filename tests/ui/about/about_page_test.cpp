/*
 * Drives the about page with clicks and key presses and checks its labels, the store and the
 * frames that go out. The fixture shows a page over a store at its defaults; a test writes store
 * fields directly, calls Device::notify() and picks up the open dialog with dialog(). What was
 * sent is read back from wire through sent(), which cuts frames down to their payloads. The last
 * test does without the fixture and runs the page against a virtual DSP, from connecting to the
 * second download. Store and scheduler are shared by the whole process, so they are put back after
 * use.
 */
#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/models/device.h"
#include "core/models/locale_setting.h"
#include "core/protocol/v1/password_message.h"
#include "core/protocol/v1/rename_message.h"
#include "core/protocol/v1/reserve1_message.h"
#include "core/protocol/v1/reset_message.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/localization/app_localizations.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"
#include "support/core/recording_communicator.h"
#include "ui/home/file_dialogs.h"
#include "ui/pages/about/about_page.h"
#include "ui/pages/about/change_password_dialog.h"
#include "ui/pages/about/channel_name_field.h"
#include "ui/pages/about/rename_dialog.h"
#include "ui/pages/about/restore_dialog.h"
#include "ui/shell/toast.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/label_button.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace korvell {
namespace {

class AboutPageTest : public ::testing::Test {
protected:
    // The store is reset and the manual clock installed before the page is built, so the page
    // starts from default values and finds this clock as the current scheduler. The wait for
    // exposure matters because later checks ask for focus and visibility, which a window not yet
    // shown cannot give.
    void SetUp() override
    {
        DataCenter::restoreDefaults();
        Scheduler::setCurrent(&clock);
        Toast::clearLastText();
        window = std::make_unique<QWidget>();
        window->resize(1280, 490);
        page = new AboutPage(window.get());
        page->resize(window->size());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The order counts. The window goes first and takes the page and its dialogs along, then the
    // clock runs what is still scheduled, and only then is the scheduler unset, since clock dies
    // with the fixture. English is set again because several tests leave Chinese active.
    void TearDown() override
    {
        window.reset();
        clock.runUntilIdle();
        Scheduler::setCurrent(nullptr);
        DataCenter::restoreDefaults();
        AppLocalizations::setActive(AppLocalizations::Form::English);
    }

    template <typename Dialog>
    Dialog* dialog() const
    {
        // A closed dialog is hidden at once and deleted later; only an open one counts.
        QApplication::processEvents();
        // Finished dialogs can still be among the window's children, so they are passed over. A
        // null result therefore means that no dialog of this type is open, which tests use as
        // proof that one has closed.
        for (Dialog* open : window->findChildren<Dialog*>())
            if (!open->isFinished())
                return open;
        return nullptr;
    }

    // Types text key by key, as a keyboard or an input method would deliver it.
    static void type(QWidget* field, const QString& text)
    {
        for (const QChar ch : text) {
            // The character travels as the event's text while the key stays unknown, so characters
            // without a key of their own, such as 低, can be typed too.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(field, &press);
        }
    }

    // Payloads of the recorded frames whose second byte is code, in the order they were sent.
    // Three bytes in front and one at the end are cut off, so an 8-byte frame yields 4 payload
    // bytes. The size check keeps the two iterators in order: a 4-byte frame gives an empty
    // payload, anything shorter is skipped.
    std::vector<Bytes> sent(std::uint8_t code) const
    {
        std::vector<Bytes> payloads;
        for (const auto& frame : wire.sent)
            if (frame.frame.size() >= 4 && frame.frame[1] == code)
                payloads.emplace_back(frame.frame.begin() + 3, frame.frame.end() - 1);
        return payloads;
    }

    // A linked device whose download has been decoded.
    void initialize()
    {
        DataCenter::connected = true;
        DataCenter::downloaded = true;
        // The flags are written straight into the store, so the page has to be told to look at
        // them again.
        Device::notify();
    }

    ManualClock clock;
    RecordingCommunicator wire;
    std::unique_ptr<QWidget> window;
    // Owned by window as its Qt parent; the pointer is dead once TearDown has reset window.
    AboutPage* page = nullptr;
};

// Walks through three states: offline, linked without a download, and linked with one. The
// password and restore buttons have an action in the first and the last state but none in between.
TEST_F(AboutPageTest, BeforeAnyDeviceHasReported)
{
    EXPECT_EQ(page->versionLabel()->text(), QStringLiteral("Version: v1.3_20230806"));
    EXPECT_EQ(page->activationLabel()->text(), QStringLiteral("Activation Date: 0000-00-00"));
    EXPECT_EQ(page->roleButton()->text(), QStringLiteral("NORMAL"));
    EXPECT_FALSE(page->roleButton()->hasAction());
    // Offline they are pressed to learn why they cannot run.
    EXPECT_TRUE(page->renameButton()->hasAction());
    EXPECT_TRUE(page->passwordButton()->hasAction());
    EXPECT_TRUE(page->restoreButton()->hasAction());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page->reserveButton(i)->text(), QStringLiteral("RESERVE %1").arg(i + 1));
        EXPECT_FALSE(page->reserveButton(i)->isEnabled());
        EXPECT_FALSE(page->reserveButton(i)->isChecked());
    }
    // Linked, they wait for the download.
    DataCenter::connected = true;
    // Only connected is set here, while downloaded is still at its default; initialize() below
    // adds the missing flag.
    Device::notify();
    EXPECT_FALSE(page->passwordButton()->hasAction());
    EXPECT_FALSE(page->restoreButton()->hasAction());
    initialize();
    EXPECT_TRUE(page->passwordButton()->hasAction());
    EXPECT_TRUE(page->restoreButton()->hasAction());
}

TEST_F(AboutPageTest, DeviceIdentityAndWarrantyNote)
{
    DataCenter::model = "DSP-816";
    // The length is passed because a plain literal would end at its first NUL. The store thus
    // holds all 8 bytes, and the label has to show 2.04 without the padding.
    DataCenter::firmware = std::string("2.04\0\0\0\0", 8);
    DataCenter::activatedAt = LocalDateTime{2020, 1, 15, 10, 0, 0};
    Device::notify();
    EXPECT_EQ(page->modelLabel()->text(), QStringLiteral("Model: DSP-816"));
    EXPECT_EQ(page->firmwareLabel()->text(), QStringLiteral("Firmware: 2.04"));
    EXPECT_EQ(page->activationLabel()->text(), QStringLiteral("Activation Date: 2020-01-15 (warranty expired)"));
    // The note is in the interface's language.
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    // A second page, built after the language switch, reads the same store values without another
    // notify.
    AboutPage chinese;
    EXPECT_EQ(chinese.activationLabel()->text(), QStringLiteral("激活日期: 2020-01-15（已过保修期）"));
}

// A reserve button comes alive once the device has given it a name. Two clicks switch the flag on
// and off again, and the payloads {1} and {0} must appear in that order. The second button has no
// name and stays disabled.
TEST_F(AboutPageTest, NamedReserveButtonStoresAndSends)
{
    initialize();
    DataCenter::reserveButtons[0] = "Sub boost";
    Device::notify();
    CheckButton* reserve = page->reserveButton(0);
    EXPECT_EQ(reserve->text(), QStringLiteral("Sub boost"));
    ASSERT_TRUE(reserve->isEnabled());
    QTest::mouseClick(reserve, Qt::LeftButton);
    EXPECT_TRUE(DataCenter::reserveFlags[0]);
    EXPECT_TRUE(reserve->isChecked());
    QTest::mouseClick(reserve, Qt::LeftButton);
    EXPECT_FALSE(DataCenter::reserveFlags[0]);
    EXPECT_EQ(sent(Reserve1Message::kFirstCode), (std::vector<Bytes>{{1}, {0}}));
    EXPECT_FALSE(page->reserveButton(1)->isEnabled());
}

TEST_F(AboutPageTest, LanguageButtonsSwitchTheLocale)
{
    QTest::mouseClick(page->chineseButton(), Qt::LeftButton);
    EXPECT_EQ(LocaleSetting::instance().languageCode, "zh");
    EXPECT_EQ(LocaleSetting::instance().countryCode, "CN");
    QTest::mouseClick(page->englishButton(), Qt::LeftButton);
    EXPECT_EQ(LocaleSetting::instance().languageCode, "en");
    // TearDown puts AppLocalizations back but makes no call for LocaleSetting, so the choice made
    // by the clicks is cleared here before it can reach another test.
    LocaleSetting::clear();
    // A page built in Chinese shows the Chinese texts.
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    // The clicks above are checked through the stored locale alone. The texts are checked on a
    // page built after Chinese was made active by hand.
    AboutPage chinese;
    EXPECT_EQ(chinese.activationLabel()->text(), QStringLiteral("激活日期: 0000-00-00"));
    EXPECT_EQ(chinese.reserveButton(2)->text(), QStringLiteral("预留3"));
}

TEST_F(AboutPageTest, RenameFieldsHoldTenBytesAndSubmitOnEnter)
{
    initialize();
    QTest::mouseClick(page->renameButton(), Qt::LeftButton);
    auto* rename = dialog<RenameDialog>();
    ASSERT_NE(rename, nullptr);
    ChannelNameField* field = rename->inputField(3);
    field->setFocus();
    // Eleven letters are typed and the eleventh is refused, as the field holds ten bytes.
    QTest::keyClicks(field, QStringLiteral("ABCDEFGHIJK"));
    EXPECT_EQ(field->text(), QStringLiteral("ABCDEFGHIJ"));
    field->clear();
    // The limit counts UTF-8 bytes, not characters. Each of these characters takes three, so three
    // of them fill 9 bytes and the fourth would make 12; it is refused whole rather than cut in
    // the middle.
    type(field, QStringLiteral("低音喇叭"));
    EXPECT_EQ(field->text(), QStringLiteral("低音喇"));
    field->clear();
    // Text inserted in one piece is taken or refused as a whole: these 12 bytes leave the field
    // empty instead of filling it with the first ten.
    field->insert(QStringLiteral("TWELVE BYTES"));
    EXPECT_EQ(field->text(), QString());

    // Spaces at both ends are trimmed on Enter, in the store as well as in the field itself.
    QTest::keyClicks(field, QStringLiteral(" Sub "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(DataCenter::inputNames[3], "Sub");
    EXPECT_EQ(sent(RenameMessage::kCode).size(), 1u);
    EXPECT_EQ(field->text(), QStringLiteral("Sub"));

    // Blank: nothing stored or sent.
    ChannelNameField* output = rename->outputField(15);
    output->setFocus();
    QTest::keyClicks(output, QStringLiteral("   "));
    QTest::keyClick(output, Qt::Key_Return);
    EXPECT_EQ(output->text(), QString());
    EXPECT_EQ(DataCenter::outputNames[15], "");
    // Still the one message from input 3, so the blank name caused none.
    EXPECT_EQ(sent(RenameMessage::kCode).size(), 1u);
    EXPECT_FALSE(rename->isFinished()) << "Enter confirms the field, not the dialog";
}

TEST_F(AboutPageTest, RenameKeepsWhatWasTypedUnlessCancelled)
{
    initialize();
    QTest::mouseClick(page->renameButton(), Qt::LeftButton);
    auto* rename = dialog<RenameDialog>();
    ASSERT_NE(rename, nullptr);

    // Leaving a field confirms it.
    ChannelNameField* rear = rename->outputField(15);
    rear->setFocus();
    QTest::keyClicks(rear, QStringLiteral("Rear"));
    // Moving the focus to the next field is what confirms Rear; no Enter is pressed.
    rename->outputField(14)->setFocus();
    EXPECT_EQ(DataCenter::outputNames[15], "Rear");
    EXPECT_EQ(sent(RenameMessage::kCode).size(), 1u);

    // Escape in a field drops only that edit; the dialog stays.
    ChannelNameField* door = rename->outputField(14);
    QTest::keyClicks(door, QStringLiteral("Door"));
    QTest::keyClick(door, Qt::Key_Escape);
    // Output 14 has no stored name, so dropping the edit brings the field back to empty.
    EXPECT_EQ(door->text(), QString());
    EXPECT_FALSE(rename->isFinished());

    // A name being typed survives a redraw caused by another name.
    QTest::keyClicks(door, QStringLiteral("Do"));
    // Another channel's name changes in the store and the page is told to redraw. The dialog must
    // not overwrite the half-typed Do with the stored, still empty name; the two letters typed
    // next complete it to Door.
    DataCenter::inputNames[0] = "Aux";
    Device::notify();
    EXPECT_EQ(door->text(), QStringLiteral("Do"));

    // OK confirms what is still being typed and closes.
    QTest::keyClicks(door, QStringLiteral("or"));
    QTest::mouseClick(rename->okButton(), Qt::LeftButton);
    EXPECT_TRUE(rename->isFinished());
    EXPECT_EQ(DataCenter::outputNames[14], "Door");
    // One message for Rear and one for Door. The dropped edit sent nothing, and Aux was written to
    // the store without a message.
    EXPECT_EQ(sent(RenameMessage::kCode).size(), 2u);
}

TEST_F(AboutPageTest, RenameCancelAndEscapeDropTheEditAndTheFocusReturns)
{
    initialize();
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "CANCEL");
        // The dialog is opened from the keyboard with the focus on the button, so that the last
        // check of the round can tell whether the focus came back to it.
        page->renameButton()->setFocus();
        QTest::keyClick(page->renameButton(), Qt::Key_Space);
        auto* rename = dialog<RenameDialog>();
        ASSERT_NE(rename, nullptr);
        ChannelNameField* field = rename->inputField(2);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Mid"));
        if (escape) {
            QTest::keyClick(field, Qt::Key_Escape); // drops the edit
            QTest::keyClick(field, Qt::Key_Escape); // nothing left to drop: cancels the dialog
        } else {
            // Leaving a field normally confirms it, yet going from a half-typed field to CANCEL
            // must neither store nor send the name.
            QTest::mouseClick(rename->cancelButton(), Qt::LeftButton);
        }
        EXPECT_TRUE(rename->isFinished());
        EXPECT_EQ(DataCenter::inputNames[2], "");
        EXPECT_TRUE(sent(RenameMessage::kCode).empty());
        EXPECT_EQ(QApplication::focusWidget(), page->renameButton());
    }
}

// Names confirmed with Enter or by leaving the field went to the DSP at once;
// CANCEL takes every one of them back, there and in the console.
TEST_F(AboutPageTest, RenameCancelGivesBackNamesConfirmedWhileTheDialogWasOpen)
{
    initialize();
    DataCenter::outputNames[3] = "Sub";
    Device::notify();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "CANCEL");
        // The counts below are absolute, so each round starts with an empty record. The names need
        // no reset: the cancel that ends the first round has already put Sub and the empty name
        // back.
        wire.sent.clear();
        QTest::mouseClick(page->renameButton(), Qt::LeftButton);
        auto* rename = dialog<RenameDialog>();
        ASSERT_NE(rename, nullptr);
        ChannelNameField* sub = rename->outputField(3);
        sub->setFocus();
        // With the old name selected, typing replaces it; otherwise the field would end up as
        // SubDoor.
        sub->selectAll();
        QTest::keyClicks(sub, QStringLiteral("Door"));
        QTest::keyClick(sub, Qt::Key_Return);
        ChannelNameField* mid = rename->inputField(2);
        mid->setFocus();
        QTest::keyClicks(mid, QStringLiteral("Mid"));
        QTest::keyClick(mid, Qt::Key_Return);
        // The field keeps the focus and its text after Enter, so x is appended and the second
        // confirmation sends Midx.
        QTest::keyClicks(mid, QStringLiteral("x"));
        QTest::keyClick(mid, Qt::Key_Return); // renamed twice: the first name before counts
        ASSERT_EQ(DataCenter::outputNames[3], "Door");
        ASSERT_EQ(DataCenter::inputNames[2], "Midx");
        // Door, Mid and Midx: a message for each confirmation, even when the same channel is
        // renamed again.
        ASSERT_EQ(sent(RenameMessage::kCode).size(), 3u);

        if (escape)
            QTest::keyClick(mid, Qt::Key_Escape); // nothing typed to drop: the dialog cancels
        else
            QTest::mouseClick(rename->cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(rename->isFinished());
        EXPECT_EQ(DataCenter::outputNames[3], "Sub");
        EXPECT_EQ(DataCenter::inputNames[2], "");
        const std::vector<Bytes> renames = sent(RenameMessage::kCode);
        ASSERT_EQ(renames.size(), 5u);
        // Cancelling adds one message for each changed channel, not for each confirmation: 3 + 2 =
        // 5. Input 2 goes straight back to its empty name without passing through Mid. The last
        // two payloads are searched rather than compared by position, so the order of the restores
        // is left open.
        const std::vector<Bytes> restores(renames.end() - 2, renames.end());
        EXPECT_NE(std::find(restores.begin(), restores.end(),
                            RenameMessage(RenameMessage::kOutputKind, 3, "Sub").payload()),
                  restores.end());
        EXPECT_NE(std::find(restores.begin(), restores.end(), RenameMessage(RenameMessage::kInputKind, 2, "").payload()),
                  restores.end());
    }
}

TEST_F(AboutPageTest, PasswordIsCheckedSentAndNeverLogged)
{
    initialize();
    QTest::mouseClick(page->passwordButton(), Qt::LeftButton);
    auto* password = dialog<ChangePasswordDialog>();
    ASSERT_NE(password, nullptr);
    QLineEdit* first = password->passwordField();
    QLineEdit* second = password->confirmationField();
    EXPECT_EQ(first->echoMode(), QLineEdit::Password);
    EXPECT_EQ(second->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(first->hasFocus());

    // The letter is refused and the digits stop at six, so a and 7 are missing from the result.
    QTest::keyClicks(first, QStringLiteral("12a34567"));
    EXPECT_EQ(first->text(), QStringLiteral("123456"));
    // Differs from the first field in the last digit alone. Both are valid by themselves, so the
    // message has to be the one about unequal passwords, and nothing may be sent.
    QTest::keyClicks(second, QStringLiteral("123457"));
    QTest::mouseClick(password->okButton(), Qt::LeftButton);
    EXPECT_EQ(password->errorLine()->text(),
              QStringLiteral("The two passwords are not the same. Please type the new password again in both fields."));
    EXPECT_TRUE(password->errorLine()->isVisible());
    EXPECT_TRUE(password->isVisible());
    EXPECT_TRUE(wire.sent.empty());

    first->clear();
    second->clear();
    QTest::keyClicks(first, QStringLiteral("000123"));
    QTest::keyClicks(second, QStringLiteral("000123"));
    // Created just before OK is clicked, so that it listens while the password is being sent.
    ConsoleCapture console;
    QTest::mouseClick(password->okButton(), Qt::LeftButton);
    // The six digits travel as one number in four bytes, highest first: 000123 is 123 and becomes
    // 0, 0, 0, 123. The leading zeros are not sent as digits.
    EXPECT_EQ(sent(PasswordMessage::kCode), (std::vector<Bytes>{{0, 0, 0, 123}}));
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_TRUE(wire.sent.front().secret);
    EXPECT_FALSE(console.contains("123"));
    EXPECT_EQ(dialog<ChangePasswordDialog>(), nullptr);
}

// The rule the connect prompt keeps: a password the installer could not type
// back there is never set. Enter submits like OK.
TEST_F(AboutPageTest, PasswordChangeRefusesAnythingButSixDigitsWithAMessage)
{
    initialize();
    struct Entry {
        const char* first;
        const char* second;
    };
    // Nothing, two digits and five digits are equal in both fields, so only the length can be at
    // fault. In the last pair the fields differ as well, yet the message must be the one about six
    // digits: that rule is checked before the comparison.
    for (const Entry entry : {Entry{"", ""}, Entry{"12", "12"}, Entry{"12345", "12345"}, Entry{"", "123456"}}) {
        for (const bool chinese : {false, true}) {
            // Set before the dialog opens, since the page itself was built in English and the
            // message must follow the language of the moment.
            AppLocalizations::setActive(chinese ? AppLocalizations::Form::Chinese : AppLocalizations::Form::English);
            QTest::mouseClick(page->passwordButton(), Qt::LeftButton);
            auto* password = dialog<ChangePasswordDialog>();
            ASSERT_NE(password, nullptr);
            QTest::keyClicks(password->passwordField(), QString::fromLatin1(entry.first));
            QTest::keyClicks(password->confirmationField(), QString::fromLatin1(entry.second));
            QTest::keyClick(password->confirmationField(), Qt::Key_Return);
            EXPECT_EQ(password->errorLine()->text(), chinese ? QStringLiteral("密码必须是6位数字。")
                                                             : QStringLiteral("The password must be exactly 6 digits."))
                << entry.first << " / " << entry.second;
            EXPECT_TRUE(password->errorLine()->isVisible());
            // Enter was pressed in the second field, so the focus has to move back to the first
            // one.
            EXPECT_TRUE(password->passwordField()->hasFocus()) << "the focus goes where the fault is";
            EXPECT_FALSE(password->isFinished());
            EXPECT_TRUE(wire.sent.empty());
            // Refused input leaves the dialog open; it is cancelled so that the next round gets a
            // new one.
            QTest::mouseClick(password->cancelButton(), Qt::LeftButton);
            EXPECT_EQ(dialog<ChangePasswordDialog>(), nullptr);
        }
    }
}

TEST_F(AboutPageTest, PasswordChangeSaysTheRuleLabelsItsFieldsAndEnterSendsEscapeCancels)
{
    initialize();
    QTest::mouseClick(page->passwordButton(), Qt::LeftButton);
    auto* password = dialog<ChangePasswordDialog>();
    ASSERT_NE(password, nullptr);
    auto* rule = password->findChild<QLabel*>(QStringLiteral("passwordRule"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->text(), QStringLiteral("Exactly 6 digits (000000 to 999999)"));
    for (QLineEdit* field : {password->passwordField(), password->confirmationField()}) {
        const QList<QLabel*> labels = password->findChildren<QLabel*>();
        // A visible label must name the field as its buddy, which ties the two together for the
        // reader and for accessibility tools; a placeholder inside the field would not pass.
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == field && l->isVisible(); }));
        EXPECT_FALSE(field->accessibleName().isEmpty());
    }
    QTest::keyClick(password->passwordField(), Qt::Key_Escape);
    EXPECT_EQ(dialog<ChangePasswordDialog>(), nullptr);
    EXPECT_TRUE(wire.sent.empty());

    QTest::mouseClick(page->passwordButton(), Qt::LeftButton);
    // The cancelled dialog is finished and may be deleted at any time, so the pointer is fetched
    // anew instead of being used again.
    password = dialog<ChangePasswordDialog>();
    ASSERT_NE(password, nullptr);
    QTest::keyClicks(password->passwordField(), QStringLiteral("000012"));
    QTest::keyClick(password->passwordField(), Qt::Key_Tab);
    QTest::keyClicks(password->confirmationField(), QStringLiteral("000012"));
    // Key_Enter is the key on the number pad. The test before this one uses Key_Return, and both
    // have to submit.
    QTest::keyClick(password->confirmationField(), Qt::Key_Enter);
    EXPECT_EQ(sent(PasswordMessage::kCode), (std::vector<Bytes>{{0, 0, 0, 12}}));
    EXPECT_EQ(dialog<ChangePasswordDialog>(), nullptr);
}

TEST_F(AboutPageTest, RestoreCancelChangesNothing)
{
    initialize();
    // A volume that differs from the 0 a restore leaves behind, so an unwanted restore would show
    // in the check at the end.
    DataCenter::activeMode.masterVolume = -7;
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    auto* restore = dialog<RestoreDialog>();
    ASSERT_NE(restore, nullptr);
    QTest::mouseClick(restore->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog<RestoreDialog>(), nullptr);
    EXPECT_EQ(DataCenter::activeMode.masterVolume, -7);
    EXPECT_TRUE(wire.sent.empty());
}

TEST_F(AboutPageTest, RestoreSaysWhatItErasesEnterConfirmsEscapeCancels)
{
    initialize();
    for (const bool chinese : {false, true}) {
        AppLocalizations::setActive(chinese ? AppLocalizations::Form::Chinese : AppLocalizations::Form::English);
        page->restoreButton()->setFocus();
        QTest::keyClick(page->restoreButton(), Qt::Key_Space);
        auto* restore = dialog<RestoreDialog>();
        ASSERT_NE(restore, nullptr);
        // The page was built once, in English, but the dialog takes its title from the language
        // active when it is opened.
        EXPECT_EQ(restore->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                  chinese ? QStringLiteral("恢复出厂设置：DSP 上的全部六个模式、名称和密码都将被清除")
                          : QStringLiteral("Restore factory settings: all six modes, names and the password are "
                                           "erased on the DSP"));
        // The key goes to whichever widget the dialog gave the focus, so this also checks that the
        // keyboard works without a click into the dialog first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(restore->isFinished());
        EXPECT_TRUE(wire.sent.empty());
        EXPECT_EQ(QApplication::focusWidget(), page->restoreButton());
    }
    AppLocalizations::setActive(AppLocalizations::Form::English);

    QTest::keyClick(page->restoreButton(), Qt::Key_Space);
    auto* restore = dialog<RestoreDialog>();
    ASSERT_NE(restore, nullptr);
    // Enter on the initial focus must restore, although Escape on the same widget cancelled above.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(restore->isFinished());
    EXPECT_EQ(sent(ResetMessage::kCode).size(), 1u);
}

// The restore erases what only the DSP and the console hold: the dialog offers
// to keep it in a file first and stays open for the decision.
TEST_F(AboutPageTest, RestoreOffersToSaveTheConsolesValuesFirst)
{
    // Answers the save question with path instead of showing a file dialog, and keeps the
    // suggested start path so that the test can look at the offered name.
    class OneSaveFile : public FileDialogs {
    public:
        std::optional<QString> path;
        QString startPath;

    protected:
        std::optional<QString> askSavePath(QWidget*, const QString&, const QString& start, const QString&) override
        {
            startPath = start;
            return path;
        }
        std::optional<QString> askOpenPath(QWidget*, const QString&, const QStringList&) override { return {}; }
    };
    QTemporaryDir folder;
    OneSaveFile files;
    // The name has no extension on purpose: the file is looked for below as before-restore.tuner,
    // so saving has to add the ending.
    files.path = folder.filePath(QStringLiteral("before-restore"));
    FileDialogs::setCurrent(&files);
    initialize();
    DataCenter::activeMode.masterVolume = -7;
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    auto* restore = dialog<RestoreDialog>();
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->restoreButton()->text(), QStringLiteral("RESTORE FACTORY SETTINGS"));
    QTest::mouseClick(restore->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("before-restore.tuner"))));
    EXPECT_TRUE(files.startPath.endsWith(QStringLiteral(".tuner"))) << "a file name is offered";
    // Saving decides nothing: the dialog is still open, no reset has gone out and the volume is
    // untouched until the restore button is pressed.
    EXPECT_FALSE(restore->isFinished());
    EXPECT_TRUE(wire.sent.empty());
    EXPECT_EQ(DataCenter::activeMode.masterVolume, -7);
    QTest::mouseClick(restore->restoreButton(), Qt::LeftButton);
    EXPECT_EQ(sent(ResetMessage::kCode).size(), 1u);
    // files lives on this test's stack, so the pointer to it is withdrawn before the test returns.
    FileDialogs::setCurrent(nullptr);
}

TEST_F(AboutPageTest, RestoreSendsResetRestoresTheStoreAndAnnouncesTheDownload)
{
    initialize();
    DataCenter::activeMode.masterVolume = -7;
    DataCenter::selectMode(0, true);
    DataCenter::activeIndex = 0;
    DataCenter::inputNames[0] = "Kept";
    std::vector<int> started;
    // Declared after started and therefore destroyed before it, so the callback never writes to a
    // vector that is gone.
    TopicSubscription subscription(topics::kDownloadStarted, [&](int payload) { started.push_back(payload); });
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    auto* restore = dialog<RestoreDialog>();
    ASSERT_NE(restore, nullptr);
    QTest::mouseClick(restore->restoreButton(), Qt::LeftButton);
    EXPECT_EQ(sent(ResetMessage::kCode).size(), 1u);
    EXPECT_EQ(DataCenter::activeMode.masterVolume, 0);
    // The restore puts the mode values back at once but leaves the channel names in the console's
    // store alone.
    EXPECT_EQ(DataCenter::inputNames[0], "Kept");
    // A single announcement, with payload 1.
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_EQ(dialog<RestoreDialog>(), nullptr);
}

} // namespace
} // namespace korvell

namespace korvell {
namespace {

// The factory restore end to end: the console connects to the virtual DSP and
// takes its download, then OK in the restore dialog sends the reset, puts the
// store back to the factory sets and announces the initialisation, and the
// DSP's next download fills the store again.
TEST(AboutPageRestoreWithVirtualDsp, ResetIsSentAndTheDeviceDownloadsAgain)
{
    ManualClock clock;
    Scheduler::setCurrent(&clock);
    // These objects outlive a single test, so whatever earlier tests left in the store, the
    // message buffer, the applier or the communicator is dropped before the virtual DSP is
    // connected.
    DataCenter::restoreDefaults();
    MessageCenter::clearBuffer();
    ReportApplier::instance().reset();
    BluetoothLECommunicator::instance().reset();
    VirtualDspState state;
    // Two values away from the factory set. The first must arrive with the first download, and
    // both must be 0 after the restore.
    state.working.masterVolume = -9;
    state.working.highRoute[0][3] = 40;
    VirtualDspChannel dsp({}, state);
    BluetoothLE::setPlatformChannel(&dsp);
    Device::instance();
    int downloads = 0;
    std::vector<int> started;
    TopicSubscription finished(topics::kDownloadFinished, [&](int) { ++downloads; });
    TopicSubscription downloadStarted(topics::kDownloadStarted, [&](int payload) { started.push_back(payload); });

    BluetoothLECommunicator::instance().connect(dsp.device().settings().deviceId);
    // Runs the scheduled work of the connection and the download to its end without waiting in
    // real time, so the results can be checked on the next line.
    clock.runUntilIdle();
    ASSERT_TRUE(DataCenter::downloaded);
    ASSERT_EQ(downloads, 1);
    EXPECT_EQ(DataCenter::activeMode.masterVolume, -9);

    {
        QWidget window;
        auto* page = new AboutPage(&window);
        window.show();
        ASSERT_TRUE(page->restoreButton()->hasAction());
        QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
        QApplication::processEvents();
        auto* restore = window.findChild<RestoreDialog*>();
        ASSERT_NE(restore, nullptr);
        QTest::mouseClick(restore->restoreButton(), Qt::LeftButton);
        // The clock has not been run since the click, so the store is already back at its factory
        // values before the next download is waited for.
        EXPECT_EQ(DataCenter::activeMode.masterVolume, 0);
        EXPECT_EQ(DataCenter::activeMode.highRoute[0][3], 0);
        EXPECT_EQ(started, std::vector<int>{1});
    }

    // The window and its page are gone by now; the reset and the download that follows are carried
    // through without them.
    clock.runUntilIdle();
    // The first download came with the connection, the second after the reset.
    EXPECT_EQ(dsp.device().downloadsSent(), 2);
    EXPECT_EQ(downloads, 2);
    EXPECT_EQ(dsp.device().state().working.masterVolume, 0);
    // Compares the whole mode with a default one, so a leftover in any compared field would show,
    // not just in the two values set above.
    EXPECT_EQ(DataCenter::activeMode, ModeModel());
    EXPECT_TRUE(DataCenter::downloaded);

    // Disconnecting comes first, while channel and clock are still in place to carry it out. Then
    // the shared objects are reset, and the pointers to dsp and clock are withdrawn because both
    // are locals of this test.
    BluetoothLECommunicator::instance().disconnect();
    clock.runUntilIdle();
    ReportApplier::instance().reset();
    BluetoothLECommunicator::instance().reset();
    BluetoothLE::setPlatformChannel(nullptr);
    MessageCenter::clearBuffer();
    DataCenter::restoreDefaults();
    Scheduler::setCurrent(nullptr);
}

} // namespace
} // namespace korvell
