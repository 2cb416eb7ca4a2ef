/*
 * Checks the input and output page as a user works it: tabs, noise gate, threshold, master volume,
 * slave mode and the way to frequency mixing. Tests put values in DataCenter, show the page, click
 * or type, and then compare the widgets, the store and the messages recorded as sent. Values the
 * page depends on, such as the protocol version, are set before the page is built. Typed values
 * reach the store at once but go out after a debounce, which settle() lets run.
 */
#include "routing_fixture.h"

#include "core/models/device.h"
#include "core/models/frequency_mix.h"
#include "core/protocol/v1/bluetooth_slave_message.h"
#include "core/protocol/v1/frequency_mix_message.h"
#include "core/protocol/v1/master_volume_message.h"
#include "core/protocol/v1/noise_message.h"
#include "ui/pages/input_output/frequency_mix_dialog.h"
#include "ui/pages/input_output/high_level_route_fragment.h"
#include "ui/pages/input_output/input_output_page.h"
#include "ui/pages/input_output/mix_fragment.h"
#include "ui/pages/input_output/slave_confirm_dialog.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/input_output_box.h"
#include "ui/widgets/rich_slider.h"
#include "ui/widgets/rounded_check_button.h"

#include <QCheckBox>
#include <QLabel>

namespace korvell {
namespace {

class InputOutputPageTest : public testing::RoutingFixture {
protected:
    InputOutputPage* page = nullptr;

    template <typename Dialog>
    Dialog* openDialog() const
    {
        // A closed dialog is hidden at once and deleted later; only an open one counts.
        QApplication::processEvents();
        // Several dialogs of one type can hang under the window for a while when a test opens them
        // one after another, so the finished ones are skipped. The result is null when none is
        // open.
        for (Dialog* open : window->findChildren<Dialog*>())
            if (!open->isFinished())
                return open;
        return nullptr;
    }

    void type(InputOutputBox* box, const QString& text)
    {
        // Selecting everything makes the keys replace the old value. Taking the focus away ends
        // the editing, and the tests expect the value to be clamped and stored by the time this
        // returns.
        box->field()->setFocus();
        box->field()->selectAll();
        QTest::keyClicks(box->field(), text);
        box->field()->clearFocus();
    }
};

TEST_F(InputOutputPageTest, MixingTabAndButtonFollowTheProtocolVersion)
{
    struct Case {
        int version;
        bool tab;
        bool button;
    };
    // Version 1 comes last on purpose: the click after the loop needs the page whose mixing button
    // has an action.
    for (const Case& c : {Case{0, true, false}, Case{2, true, false}, Case{1, false, true}}) {
        SCOPED_TRACE(c.version);
        DataCenter::protocolVersion = c.version;
        // A new page is shown for each version, after the version has been stored.
        page = show<InputOutputPage>();
        EXPECT_EQ(page->tabButton(3)->isEnabled(), c.tab);
        EXPECT_TRUE(page->tabButton(2)->isEnabled());
        EXPECT_EQ(page->mixingButton()->hasAction(), c.button);
    }
    // Version 1: the button opens the frequency-mixing dialog.
    QTest::mouseClick(page->mixingButton(), Qt::LeftButton);
    EXPECT_NE(openDialog<FrequencyMixDialog>(), nullptr);
}

TEST_F(InputOutputPageTest, TabsSwapThePanelAndTheNoiseRecord)
{
    // Records 0 and 2 get different values, so a panel that reads the wrong one is noticed.
    DataCenter::activeMode.noises[0].value = -60;
    DataCenter::activeMode.noises[2].value = -80;
    DataCenter::activeMode.noises[2].standby = true;
    page = show<InputOutputPage>();
    EXPECT_NE(qobject_cast<HighLevelRouteFragment*>(page->fragment()), nullptr);
    EXPECT_EQ(page->thresholdBox()->value(), -60);

    QTest::mouseClick(page->tabButton(3), Qt::LeftButton);
    EXPECT_EQ(page->currentTab(), 3);
    EXPECT_TRUE(page->tabButton(3)->isChecked());
    EXPECT_FALSE(page->tabButton(0)->isChecked());
    EXPECT_NE(qobject_cast<MixFragment*>(page->fragment()), nullptr);
    // The mixing tab shows and changes record 2, the digital route's.
    EXPECT_EQ(page->thresholdBox()->value(), -80);
    EXPECT_TRUE(page->standbyBox()->isChecked());
    // The click must change record 2 and leave record 0 alone. Its message is expected without a
    // settle(), unlike a typed threshold.
    QTest::mouseClick(page->noiseGateBox(), Qt::LeftButton);
    EXPECT_EQ(DataCenter::activeMode.noises[2].isOn, 1);
    EXPECT_EQ(DataCenter::activeMode.noises[0].isOn, 0);
    EXPECT_TRUE(page->noiseGateBox()->isChecked());
    EXPECT_EQ(sent(NoiseMessage::kCode).size(), 1u);
}

TEST_F(InputOutputPageTest, ThresholdIsClampedAndSentAfterTheDebounce)
{
    page = show<InputOutputPage>();
    QTest::mouseClick(page->tabButton(1), Qt::LeftButton);
    type(page->thresholdBox(), QStringLiteral("-95"));
    // -95 lies below the lowest threshold, so both the store and the box end at -90.
    EXPECT_EQ(DataCenter::activeMode.noises[1].value, -90);
    EXPECT_EQ(page->thresholdBox()->value(), -90);
    // Nothing may go out before the debounce ends; after settle() there is exactly one message.
    EXPECT_TRUE(sent(NoiseMessage::kCode).empty());
    settle();
    EXPECT_EQ(sent(NoiseMessage::kCode).size(), 1u);

    type(page->masterBox(), QStringLiteral("-12"));
    EXPECT_EQ(DataCenter::activeMode.masterVolume, -12);
    settle();
    EXPECT_EQ(sent(MasterVolumeMessage::kCode).size(), 1u);
}

// The page goes away while a threshold is being typed: the box loses the focus
// during the teardown, and that must neither change the store nor send.
TEST_F(InputOutputPageTest, DestroyingThePageWhileAThresholdIsTypedChangesNothing)
{
    // The page is its own window here, as when the whole window closes with it.
    page = new InputOutputPage();
    page->resize(1280, 420);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    QTest::mouseClick(page->tabButton(1), Qt::LeftButton);
    const int before = DataCenter::activeMode.noises[1].value;
    EntryField* field = page->thresholdBox()->field();
    field->setFocus(Qt::OtherFocusReason);
    // The field must really hold the focus, or deleting the page would take none away and the test
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("-77"));
    // Makes sure the new text stands in the field, still uncommitted, when the page is deleted.
    ASSERT_EQ(field->text(), QStringLiteral("-77"));

    delete page;
    page = nullptr;
    EXPECT_EQ(DataCenter::activeMode.noises[1].value, before);
    // Lets a pending debounce run out, so a message that was merely delayed would still be seen.
    settle();
    EXPECT_TRUE(sent(NoiseMessage::kCode).empty());
}

TEST_F(InputOutputPageTest, SlaveModeOnlyAfterOkAndOffAtOnce)
{
    page = show<InputOutputPage>();
    QTest::mouseClick(page->slaveBox(), Qt::LeftButton);
    auto* dialog = openDialog<SlaveConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    // The box stays unticked while the question is open; it follows the answer, not the click.
    EXPECT_FALSE(page->slaveBox()->isChecked());
    // It says what slave mode changes and how to undo it, and its button says what it does.
    auto* warning = dialog->findChild<QLabel*>(QStringLiteral("warning"));
    ASSERT_NE(warning, nullptr);
    // Looks for key phrases rather than the full text, so the rest of the warning can be reworded
    // freely.
    for (const char* said : {"control panel", "Bluetooth music", "To undo it, untick BLUETOOTH SLAVE"})
        EXPECT_TRUE(warning->text().contains(QLatin1String(said))) << said;
    EXPECT_TRUE(warning->text().contains(page->slaveBox()->text())) << "the undo names the box to untick";
    EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("SWITCH TO SLAVE MODE"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(DataCenter::bluetoothSlave);
    EXPECT_FALSE(page->slaveBox()->isChecked());
    EXPECT_TRUE(sent(BluetoothSlaveMessage::kCode).empty());

    // A click outside the dialog closes it without a result: nothing changes either.
    QTest::mouseClick(page->slaveBox(), Qt::LeftButton);
    dialog = openDialog<SlaveConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    // The dialog widget reaches beyond its visible panel, so a click at (4, 4) lands on the dialog
    // yet outside the panel.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(dialog->isFinished());
    EXPECT_FALSE(DataCenter::bluetoothSlave);
    EXPECT_TRUE(sent(BluetoothSlaveMessage::kCode).empty());

    QTest::mouseClick(page->slaveBox(), Qt::LeftButton);
    dialog = openDialog<SlaveConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(DataCenter::bluetoothSlave);
    EXPECT_TRUE(page->slaveBox()->isChecked());

    // Switching off needs no confirmation: the store and the box change with the click itself.
    QTest::mouseClick(page->slaveBox(), Qt::LeftButton);
    EXPECT_FALSE(DataCenter::bluetoothSlave);
    EXPECT_FALSE(page->slaveBox()->isChecked());
    // Of all the clicks above, the confirmed one and the one switching off sent something: {1} and
    // then {0}.
    EXPECT_EQ(sent(BluetoothSlaveMessage::kCode), (std::vector<Bytes>{{1}, {0}}));
}

TEST_F(InputOutputPageTest, FrequencyMixingDialogSendsEveryStep)
{
    // The mixing button has an action only in version 1, so without this the click would open no
    // dialog.
    DataCenter::protocolVersion = 1;
    page = show<InputOutputPage>();
    QTest::mouseClick(page->mixingButton(), Qt::LeftButton);
    auto* dialog = openDialog<FrequencyMixDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->frontSlider()->value(), 50);
    for (int press = 0; press < 3; ++press)
        QTest::mouseClick(dialog->frontSlider()->plusButton(), Qt::LeftButton);
    // Three presses of one step each take the front share from 50 to 53.
    EXPECT_EQ(FrequencyMix::instance().front(), 53);
    EXPECT_EQ(dialog->frontSlider()->value(), 53);
    QTest::mouseClick(dialog->switchButton(), Qt::LeftButton);
    EXPECT_TRUE(FrequencyMix::instance().isOn());
    EXPECT_TRUE(dialog->switchButton()->isChecked());
    // Three steps and one switch make four messages. They are neither merged nor delayed, as no
    // settle() comes before the count.
    EXPECT_EQ(sent(FrequencyMixMessage::kCode).size(), 4u);
}

TEST_F(InputOutputPageTest, TheNoiseGateNamesItsInputsAndNoCommandRepeatsATabName)
{
    page = show<InputOutputPage>();
    // Indexed by tab. The last two tabs share the digital noise record, so both name DIGITAL. The
    // loop runs to kTabCount, so a new tab needs an entry here.
    const char* owners[] = {"HIGH LEVEL", "LOW LEVEL", "DIGITAL", "DIGITAL"};
    for (int tab = 0; tab < InputOutputPage::kTabCount; ++tab) {
        QTest::mouseClick(page->tabButton(tab), Qt::LeftButton);
        EXPECT_TRUE(page->noiseGateBox()->text().contains(QLatin1String(owners[tab]))) << tab;
        EXPECT_FALSE(page->noiseGateBox()->toolTip().isEmpty());
    }
    // Compares the mixing button with each tab, since two controls with the same text would be
    // hard to tell apart.
    for (int tab = 0; tab < InputOutputPage::kTabCount; ++tab)
        EXPECT_NE(page->mixingButton()->text(), page->tabButton(tab)->text());
    // The controls have different classes; the casts give the list one common pointer type.
    for (QWidget* control : {static_cast<QWidget*>(page->slaveBox()), static_cast<QWidget*>(page->standbyBox()),
                             static_cast<QWidget*>(page->mixingButton())})
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
}

} // namespace
} // namespace korvell
