// Every control of every page and dialog, as the accessibility bus shows it,
// says what it is and which (output, band, input): none is unnamed, none is
// named by its value or shares its name with another, and a name stays the same
// while the value changes. Offline and with the virtual DSP connected, in both
// languages.
#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/localization/app_localizations.h"
#include "core/models/bluetooth.h"
#include "core/models/cross_over.h"
#include "core/models/device.h"
#include "core/models/keyed_debouncer.h"
#include "core/models/mute.h"
#include "core/models/phase.h"
#include "core/models/selection.h"
#include "core/models/source.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"
#include "core/verify/device_verification.h"
#include "ui/home/command_bar.h"
#include "ui/home/connection_area.h"
#include "ui/home/device_dialog.h"
#include "ui/home/header_bar.h"
#include "ui/home/my_home_page.h"
#include "ui/home/verify_dialog.h"
#include "ui/home/write_mode_dialog.h"
#include "ui/pages/about/about_page.h"
#include "ui/pages/about/change_password_dialog.h"
#include "ui/pages/about/licence_dialog.h"
#include "ui/pages/about/rename_dialog.h"
#include "ui/pages/about/restore_dialog.h"
#include "ui/pages/equalizer/equalizer_page.h"
#include "ui/pages/equalizer/reset_dialog.h"
#include "ui/pages/input_output/frequency_mix_dialog.h"
#include "ui/pages/input_output/input_output_page.h"
#include "ui/pages/input_output/slave_confirm_dialog.h"
#include "ui/pages/measurement/measurement_dialog.h"
#include "ui/shell/toast.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/filter_box.h"
#include "ui/widgets/gain_box.h"
#include "ui/home/selector_box.h"

#include "virtual_dsp_home_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvell {
namespace {

// A control the user acts on, as assistive technology reads it.
struct Control {
    // Null for items that have an accessible node but no QObject behind them, such as rows of an
    // item view. describe prints those as "(item)", and namesOfEveryPage leaves them out because
    // the pointer is its key.
    QObject* object = nullptr;
    QString path;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
    bool checked = false;
};

// Roles not listed here, such as static text and plain containers, are not recorded, but walk
// still goes through their children.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// Builds one step of the path printed in a failure: the class name, then "#" and the object name
// if there is one. A plain QLabel with the object name rssi gives "QLabel#rssi", and one without a
// name gives "QLabel".
QString describe(const QObject* object)
{
    if (!object)
        return QStringLiteral("(item)");
    const QString name = object->objectName();
    return QString::fromLatin1(object->metaObject()->className()) +
           (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

// Qt names a tab bar after its current tab (each tab is named for itself), and
// gives item views their name as every text: their value is not compared.
bool hasOwnValue(QAccessible::Role role)
{
    return role != QAccessible::List && role != QAccessible::Table && role != QAccessible::Tree;
}

// The controls in the order the tree was walked, parents before their children.
struct Walk {
    std::vector<Control> controls;
};

void walk(QAccessibleInterface* node, const QString& path, Walk& into, int depth = 0)
{
    // An invisible node is dropped together with everything below it, so a page or tab that is not
    // in front is not examined until the caller shows it. The depth limit ends the recursion on a
    // tree that leads back into itself.
    if (!node || !node->isValid() || node->state().invisible || depth > 60)
        return;
    const QAccessible::Role role = node->role();
    const QString here = path + QLatin1Char('/') + describe(node->object());
    if (isControl(role)) {
        // Name and value are trimmed, so a name made only of spaces counts as no name in faultsOf.
        into.controls.push_back({node->object(), here, role, node->text(QAccessible::Name).trimmed(),
                                 node->text(QAccessible::Value).trimmed(), bool(node->state().checked)});
    }
    // Children are visited even when the node itself was recorded, so a field inside a composite
    // control is collected as a control of its own.
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), here, into, depth + 1);
}

Walk walkOf(QWidget* root)
{
    // Pending events are handled first, so shows, hides and relabelling that were only posted are
    // in effect when the tree is read.
    QApplication::processEvents();
    Walk result;
    walk(QAccessible::queryAccessibleInterface(root), QString(), result);
    return result;
}

// What a screen reader could not tell apart or not read at all.
std::vector<std::string> faultsOf(const Walk& walk)
{
    std::vector<std::string> faults;
    // Told apart by ear: "TARGET" and "Target" sound the same.
    std::map<QString, int> uses;
    // All names are counted before any is judged. With "TARGET" and "Target" both in the tree the
    // count is 2 when the second loop starts, so both controls are reported, not just the later
    // one.
    for (const Control& control : walk.controls)
        ++uses[control.name.toCaseFolded()];
    for (const Control& control : walk.controls) {
        const std::string where = control.path.toStdString();
        // A control gets at most one fault, and the missing name is tested first. Otherwise two
        // unnamed controls would be reported as sharing the name "" instead of having none.
        if (control.name.isEmpty())
            faults.push_back("no name: " + where);
        else if (hasOwnValue(control.role) && !control.value.isEmpty() && control.name == control.value)
            faults.push_back("named by its value \"" + control.value.toStdString() + "\": " + where);
        else if (const int users = uses[control.name.toCaseFolded()]; users > 1)
            faults.push_back("name \"" + control.name.toStdString() + "\" shared by " + std::to_string(users) +
                             " controls: " + where);
    }
    return faults;
}

std::string listed(const std::vector<std::string>& faults)
{
    // Each fault goes on its own indented line after the test's message. No faults give an empty
    // string.
    std::string all;
    for (const std::string& fault : faults)
        all += "\n  " + fault;
    return all;
}

// Runs each test once per language. The helpers read whatever is visible at the moment, so a test
// must put the page, tab or dialog in front before it walks the tree.
class AccessibilityTreeTest : public testing::VirtualDspHomeFixture,
                              public ::testing::WithParamInterface<AppLocalizations::Form> {
protected:
    void SetUp() override
    {
        // The language is set before the base set-up runs, so whatever that builds is built in the
        // language under test.
        AppLocalizations::setActive(GetParam());
        VirtualDspHomeFixture::SetUp();
    }

    // Links to the virtual DSP directly, without the scan dialog, and publishes the start of the
    // download itself. makeDevice must have run, because the device id is read from its settings.
    // Tests check DataCenter::downloaded afterwards to be sure that the download completed.
    void connect()
    {
        BluetoothLECommunicator::instance().connect(device().settings().deviceId);
        clock.advance(std::chrono::milliseconds(50));
        TopicBus::instance().publish(topics::kDownloadStarted, 0);
        settle();
    }

    // Changes page through the command bar, as a user would, and handles the events that follow so
    // the new page is visible to the next walk.
    void showPage(int page)
    {
        click(home->commandBar()->pageButton(page));
        QApplication::processEvents();
    }

    InputOutputPage* inputOutput() const { return qobject_cast<InputOutputPage*>(home->page(0)); }

    // The window walked on every page, and on each route tab of the first.
    void expectEveryPageNamed(const char* situation)
    {
        for (int page = 0; page < MyHomePage::kPageCount; ++page) {
            showPage(page);
            // Only page 0 has route tabs. The other pages pass through the inner loop once, as tab
            // 0.
            const int tabs = page == 0 ? InputOutputPage::kTabCount : 1;
            for (int tab = 0; tab < tabs; ++tab) {
                if (page == 0) {
                    // A click on a disabled tab would change nothing, and the tab before it would
                    // be walked a second time under the wrong number.
                    if (!inputOutput()->tabButton(tab)->isEnabled())
                        continue;
                    click(inputOutput()->tabButton(tab));
                }
                const auto faults = faultsOf(walkOf(window.get()));
                EXPECT_TRUE(faults.empty()) << situation << ", page " << page << ", tab " << tab << listed(faults);
            }
        }
    }

    // The window with a dialog over it: the dialog's controls and the rest.
    void expectOverlayNamed(ModalOverlay* overlay, const char* dialog)
    {
        // A fatal failure in a helper returns from the helper only, so the test goes on to its
        // next dialog after reporting this one as not opened.
        ASSERT_NE(overlay, nullptr) << dialog;
        const auto faults = faultsOf(walkOf(overlay));
        EXPECT_TRUE(faults.empty()) << dialog << listed(faults);
        // Closed without a result, so no choice is passed on and the dialog is out of the way
        // before the caller opens the next one.
        overlay->finish(std::nullopt);
        QApplication::processEvents();
    }
};

// VERIFY's answer with differences in the mutes of the given outputs.
DeviceVerification::Result mutesDiffer(const std::vector<int>& outputs)
{
    // The device side starts as a copy of the console's store, and only the mutes of the given
    // outputs are changed. mutesDiffer({3}) sets mute 3 to 1 in the copy and adds one difference,
    // from 0 to 1, for output 3.
    DeviceVerification::Result result;
    result.outcome = DeviceVerification::Outcome::Differs;
    result.device = DeviceParameterSet::fromStore();
    for (const int output : outputs) {
        result.device.mutes[static_cast<std::size_t>(output)] = 1;
        result.differences.push_back({-1, ParameterId{Parameter::Mute, output}, 0, 1});
    }
    return result;
}

TEST_P(AccessibilityTreeTest, OfflineEveryPageAndDialogNamesEachControl)
{
    expectEveryPageNamed("offline");

    // Made only after the pages were walked offline. The DSP is there to be found by the scan;
    // this test never connects to it.
    makeDevice();
    click(home->headerBar()->connectionArea()->button());
    // The clock moves by hand, so the scan result arrives only when time is advanced.
    clock.advance(std::chrono::milliseconds(50));
    auto* scan = openOverlay<DeviceDialog>();
    ASSERT_NE(scan, nullptr);
    // With an empty list the walk would pass without having looked at a single entry.
    ASSERT_EQ(scan->list()->count(), 1) << "the scan list is walked with an entry";
    expectOverlayNamed(scan, "device dialog");

    showPage(3);
    click(qobject_cast<AboutPage*>(home->page(3))->licencesButton());
    expectOverlayNamed(openOverlay<LicenceDialog>(), "licence dialog");

    showPage(1);
    auto* equalizer = qobject_cast<EqualizerPage*>(home->page(1));
    click(equalizer->findChild<ClickButton*>(QStringLiteral("reset")));
    expectOverlayNamed(openOverlay<ResetDialog>(), "reset dialog");

    click(equalizer->findChild<ClickButton*>(QStringLiteral("measure")));
    auto* measurement = equalizer->findChild<MeasurementDialog*>();
    ASSERT_NE(measurement, nullptr);
    // The measurement dialog is a window of its own and not an overlay, so openOverlay and
    // expectOverlayNamed do not serve it. walk drops invisible nodes, so the window has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(measurement));
    // Only the current tab's contents are visible, so each tab is brought to the front and walked
    // separately.
    for (int tab = 0; tab < measurement->tabs()->count(); ++tab) {
        measurement->tabs()->setCurrentIndex(tab);
        const auto faults = faultsOf(walkOf(measurement));
        EXPECT_TRUE(faults.empty()) << "measurement screen " << tab << listed(faults);
    }
    measurement->close();
}

TEST_P(AccessibilityTreeTest, ConnectedEveryPageAndDialogNamesEachControl)
{
    makeDevice();
    connect();
    // Without a finished download the pages below would not be in the connected state this test is
    // about.
    ASSERT_TRUE(DataCenter::downloaded);
    expectEveryPageNamed("connected");

    click(home->commandBar()->writeButton());
    expectOverlayNamed(openOverlay<WriteModeDialog>(), "write dialog");

    showPage(3);
    auto* about = qobject_cast<AboutPage*>(home->page(3));
    click(about->renameButton());
    expectOverlayNamed(openOverlay<RenameDialog>(), "rename dialog");
    click(about->passwordButton());
    expectOverlayNamed(openOverlay<ChangePasswordDialog>(), "password dialog");
    click(about->restoreButton());
    expectOverlayNamed(openOverlay<RestoreDialog>(), "restore dialog");

    showPage(0);
    click(inputOutput()->slaveBox());
    expectOverlayNamed(openOverlay<SlaveConfirmDialog>(), "slave dialog");

    // Built directly and handed a made-up result, so its list of differences is filled without
    // running a comparison with the DSP.
    auto* verify = new VerifyDialog(home);
    verify->open();
    verify->showResult(mutesDiffer({3}));
    expectOverlayNamed(verify, "verify dialog");
}

TEST_P(AccessibilityTreeTest, TheFrontRearMixingOfAVersionOneDeviceNamesEachControl)
{
    VirtualDspSettings settings;
    // The version has to be in the settings before makeDevice, since the device is created from
    // them.
    settings.protocolVersion = 1;
    makeDevice(settings);
    connect();
    ASSERT_TRUE(DataCenter::downloaded);
    showPage(0);
    click(inputOutput()->mixingButton());
    expectOverlayNamed(openOverlay<FrequencyMixDialog>(), "front/rear mixing dialog");
}

// Names per control, for every page of the window.
std::map<QObject*, QString> namesOfEveryPage(MyHomePage* home, QWidget* window)
{
    // Keyed by object, so the result of a later call can be matched control by control. That works
    // for widgets that live on between the two calls; items without an object cannot be matched
    // and are skipped.
    std::map<QObject*, QString> names;
    for (int page = 0; page < MyHomePage::kPageCount; ++page) {
        QTest::mouseClick(home->commandBar()->pageButton(page), Qt::LeftButton);
        for (const Control& control : walkOf(window).controls)
            if (control.object)
                names[control.object] = control.name;
    }
    return names;
}

TEST_P(AccessibilityTreeTest, ANameStaysWhenTheValueChanges)
{
    const auto before = namesOfEveryPage(home, window.get());

    // Every output muted and inverted, one soloed, the slopes and the source changed.
    for (int output = 0; output < kOutputCount; ++output) {
        Mute::set(output, true);
        Phase::set({output}, true);
    }
    Mute::setSolo(5, true);
    CrossOver::setHighSlope({0}, 24);
    CrossOver::setLowSlope({0}, 48);
    Source::set(1);
    // Runs everything the edits scheduled, so the second walk sees the changed values and not the
    // old ones.
    clock.runUntilIdle();

    const auto after = namesOfEveryPage(home, window.get());
    int compared = 0;
    // Controls found in only one of the two walks have nothing to be compared with and are passed
    // over.
    for (const auto& [object, name] : after) {
        const auto earlier = before.find(object);
        if (earlier == before.end())
            continue;
        ++compared;
        EXPECT_EQ(name, earlier->second) << describe(object).toStdString();
    }
    // Guards against an empty pass: if the widgets had been rebuilt between the walks, no pointer
    // would match and the loop would have checked nothing.
    EXPECT_GT(compared, 100) << "the same controls were walked twice";

    // Muted and solo are read as the buttons' state, which follows the store.
    showPage(1);
    const Mute& mute = Mute::instance();
    int checked = 0;
    for (int output = 0; output < kOutputCount; ++output) {
        const QString name = QString::fromStdString(Device::instance().outputName(output));
        // Both buttons of an output are found by object name, "mute" or "solo" followed by the
        // zero-based output: output 5 has mute5 and solo5.
        for (const bool solo : {false, true}) {
            const QString objectName = QStringLiteral("%1%2").arg(solo ? "solo" : "mute").arg(output);
            auto* button = home->page(1)->findChild<QWidget*>(objectName);
            ASSERT_NE(button, nullptr) << objectName.toStdString();
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
            const bool state = solo ? mute.getSolo(output) : mute.get(output);
            EXPECT_EQ(bool(node->state().checked), state) << objectName.toStdString();
            // The name ends with the output's name, which is what tells the buttons of one kind
            // apart.
            EXPECT_TRUE(node->text(QAccessible::Name).endsWith(name)) << objectName.toStdString();
            checked += state ? 1 : 0;
        }
    }
    // If the edits had not taken hold, each comparison could pass with false on both sides. At
    // least two checked buttons are required.
    EXPECT_GT(checked, 1) << "muted and solo outputs were compared";
}

TEST_P(AccessibilityTreeTest, TheBandBoxesNameTheEditedOutput)
{
    showPage(1);
    auto* page = qobject_cast<EqualizerPage*>(home->page(1));
    const auto nameOf = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    // The names are written straight into the store, which tells nobody. Device::notify announces
    // them, so the page can rename its boxes.
    DataCenter::outputNames[0] = "Tweeter L";
    DataCenter::outputNames[3] = "Door R";
    Device::notify();
    const bool english = GetParam() == AppLocalizations::Form::English;
    // Band boxes count from 0 and spoken bands from 1, so gainBox(11) is band 12. Output 0 is the
    // one being edited at the start, hence "Tweeter L".
    EXPECT_EQ(nameOf(page->gainBox(11)->field()),
              english ? QStringLiteral("Gain, band 12, Tweeter L") : QStringLiteral("增益，频段 12，Tweeter L"));

    // Choosing another output must rename the same boxes. Only the ending is compared, because the
    // output's name is the user's own text and reads the same in both languages.
    click(page->findChild<QWidget*>(QStringLiteral("chip3")));
    QApplication::processEvents();
    EXPECT_TRUE(nameOf(page->gainBox(11)->field()).endsWith(QStringLiteral("Door R")));
    EXPECT_TRUE(nameOf(page->highFrequencyBox()->field()).endsWith(QStringLiteral("Door R")));
    EXPECT_TRUE(nameOf(page->lowSlopeList()).endsWith(QStringLiteral("Door R")));
    EXPECT_TRUE(nameOf(page->findChild<QWidget*>(QStringLiteral("mute3"))).endsWith(QStringLiteral("Door R")));
}

TEST_P(AccessibilityTreeTest, VerifyStatusReadsItsResult)
{
    auto* verify = new VerifyDialog(home);
    verify->open();
    // Two outputs differ, so the status has to contain the number 2.
    verify->showResult(mutesDiffer({3, 4}));
    auto* status = verify->findChild<QLabel*>(QStringLiteral("verifyStatus"));
    ASSERT_NE(status, nullptr);
    const QString read = QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name);
    EXPECT_TRUE(read.contains(QStringLiteral("2"))) << read.toStdString();
    // Assistive technology reads exactly the text on screen, not a separate fixed name.
    EXPECT_EQ(read, status->text());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AccessibilityTreeTest,
                         ::testing::Values(AppLocalizations::Form::English, AppLocalizations::Form::Chinese),
                         [](const ::testing::TestParamInfo<AppLocalizations::Form>& info) {
                             // The returned word becomes the end of the test's name, so a failure
                             // shows its language.
                             return info.param == AppLocalizations::Form::English ? "English" : "Chinese";
                         });

} // namespace
} // namespace korvell
