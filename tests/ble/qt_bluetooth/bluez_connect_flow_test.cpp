// The home screen over the real Bluetooth path: Qt's BlueZ backend talks over
// D-Bus to the BlueZ mock, behind which the virtual DSP answers, in real time.
// Driven by clicks and keys as the installer drives it.
#include <gtest/gtest.h>

#include <QtGlobal>

#if defined(Q_OS_LINUX)

#include "ble/platform/qt_scheduler.h"
#include "ble/qt_bluetooth/qt_bluetooth_channel.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/link/session_password.h"
#include "core/localization/app_localizations.h"
#include "core/models/bluetooth.h"
#include "core/models/device.h"
#include "core/history/history.h"
#include "core/models/keyed_debouncer.h"
#include "core/models/selection.h"
#include "core/models/volume.h"
#include "core/protocol/message_center.h"
#include "core/protocol/v1/authenticate_message.h"
#include "core/protocol/v1/effect_message.h"
#include "core/protocol/v1/init_message.h"
#include "core/protocol/v2/import_message.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "core/verify/device_verification.h"
#include "support/core/host_fixture.h"
#include "ui/home/connection_area.h"
#include "ui/home/device_dialog.h"
#include "ui/home/header_bar.h"
#include "ui/home/home_screen_fixture.h"
#include "ui/home/verify_dialog.h"
#include "ui/shell/toast.h"
#include "ui/widgets/click_button.h"

#include "bluez_mock.h"
#include "dsp_relay.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace korvell {
namespace {

// An upper bound, not a delay: the waits that use it return as soon as their condition holds.
constexpr int kStepTimeoutMs = testing::BluezMock::kStepTimeoutMs;
// Eight import slices of about 150 pieces each, 10 ms apart, through D-Bus.
constexpr int kImportTimeoutMs = 90000;
constexpr char kDeviceAddress[] = "C0:FF:EE:00:00:01";

// Opens the home screen over a real QtBluetoothChannel for each test. The tests create the relay
// themselves, because each chooses the DSP's settings and state first; device() dereferences it
// and is valid only after that.
class BluezConnectFlow : public testing::HomeScreenFixture {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so a mock that did not start shows up as this
        // message and not as a timeout.
        ASSERT_TRUE(mock().started()) << mock().startError().toStdString();
        mock().reset();
        // The scheduler and the platform channel are put in place before the screen opens on top
        // of them.
        Scheduler::setCurrent(&scheduler);
        channel = std::make_unique<QtBluetoothChannel>();
        BluetoothLE::setPlatformChannel(channel.get());
        openHome();
    }

    void TearDown() override
    {
        // Console lines are printed only for a failed test, without those that begin with
        // write20Bytes or sendData.
        if (HasFailure()) {
            for (const std::string& line : console.lines())
                if (line.rfind("write20Bytes", 0) != 0 && line.rfind("sendData", 0) != 0)
                    std::fprintf(stderr, "console: %s\n", line.c_str());
        }
        // The screen closes first, and the wait then gives the link time to drop while the relay
        // and the channel still exist. Its result is discarded, so a timeout here does not fail
        // the test.
        closeHome();
        (void)QTest::qWaitFor([] { return !BluetoothLECommunicator::instance().deviceId().has_value(); },
                              kStepTimeoutMs);
        relay.reset();
        forgetHome();
        // The pointer is cleared before the channel it refers to is destroyed, so BluetoothLE is
        // not left with a dangling one.
        BluetoothLE::setPlatformChannel(nullptr);
        channel.reset();
        Scheduler::setCurrent(nullptr);
    }

    static testing::BluezMock& mock() { return testing::BluezMock::shared(); }
    VirtualDsp& device() { return relay->device(); }

    // CONNECT; the scan lists the DSP.
    DeviceDialog* openDeviceDialog()
    {
        click(home->headerBar()->connectionArea()->button());
        DeviceDialog* dialog = openOverlay<DeviceDialog>();
        if (!dialog)
            return nullptr;
        // Reads the results anew on each poll, since the scan fills them while the wait runs. A
        // null return means that either the dialog did not open or the DSP was not listed in time.
        const auto listed = [dialog] {
            const auto& found = dialog->scanResults();
            return std::any_of(found.begin(), found.end(),
                               [](const ScanResult& result) { return result.deviceId == kDeviceAddress; });
        };
        return QTest::qWaitFor(listed, kStepTimeoutMs) ? dialog : nullptr;
    }

    // Returns void because ASSERT_NE needs that. A failure ends this helper only, and the calling
    // test goes on to its next wait.
    static void tapDsp(DeviceDialog* dialog)
    {
        const auto& found = dialog->scanResults();
        const auto at = std::find_if(found.begin(), found.end(),
                                     [](const ScanResult& result) { return result.deviceId == kDeviceAddress; });
        ASSERT_NE(at, found.end());
        QListWidget* list = dialog->list();
        // Relies on the list rows standing in the same order as the scan results. The rectangle is
        // in viewport coordinates, so the click goes to the viewport.
        const QRect area = list->visualItemRect(list->item(int(at - found.begin())));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
    }

    // Output 1L stands at -3 dB in the DSP; the installer sets it to -10 dB
    // offline and connects. Returns the choice the connection asks for.
    VerifyDialog* connectWithOfflineChange()
    {
        // The state holds hundredths of a dB, so -300 is -3 dB, while Volume::setOutput below
        // takes dB. The working values are copied to the first mode so that both agree.
        VirtualDspState state;
        state.working.volumes[0] = -300;
        state.modes[0] = state.working;
        relay = std::make_unique<testing::DspRelay>(mock(), VirtualDspSettings{}, state);
        Volume::setOutput(0, -10.0);
        QTest::qWait(200); // the editor's command goes nowhere: no link
        DeviceDialog* dialog = openDeviceDialog();
        if (!dialog)
            return nullptr;
        tapDsp(dialog);
        VerifyDialog* choice = nullptr;
        // The dialog counts only once its list is visible. The lambda stores the pointer in
        // choice, which is returned only if the wait succeeded.
        const bool asked = QTest::qWaitFor(
            [&] { return (choice = openOverlay<VerifyDialog>()) && choice->list()->isVisible(); }, kStepTimeoutMs);
        return asked ? choice : nullptr;
    }

    // The frames that reached the BlueZ side with this start byte and, at
    // index at, this code (version 1: 0xEE, 1; version 2: 0xFA, 4).
    static int framesReceived(std::uint8_t code, std::uint8_t start = 0xEE, std::size_t at = 1)
    {
        // Pieces written over the link need not end where a frame ends, so they are joined into
        // one stream before it is split into frames.
        Bytes stream;
        for (const Bytes& piece : mock().writes())
            stream.insert(stream.end(), piece.begin(), piece.end());
        const std::vector<Bytes> frames = HostFixture::splitFrames(stream);
        return int(std::count_if(frames.begin(), frames.end(), [&](const Bytes& frame) {
            // The size test comes first, so that a short frame is not read past its end.
            return frame.size() > at && frame[0] == start && frame[at] == code;
        }));
    }
    static int v2FramesReceived(std::uint8_t code) { return framesReceived(code, 0xFA, 4); }

    QtScheduler scheduler;
    std::unique_ptr<QtBluetoothChannel> channel;
    std::unique_ptr<testing::DspRelay> relay;
};

TEST_F(BluezConnectFlow, TheRightPasswordAfterAWrongOneReachesTheDsp)
{
    VirtualDspSettings settings;
    settings.passwordRequired = true;
    settings.password = 246810;
    relay = std::make_unique<testing::DspRelay>(mock(), settings);

    DeviceDialog* dialog = openDeviceDialog();
    ASSERT_NE(dialog, nullptr);
    tapDsp(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->passwordField()->isVisible(); }, kStepTimeoutMs));
    QTest::keyClicks(dialog->passwordField(), "111111");
    // An index of -1 marks the attempt as over. No button is clicked after typing: the six keys
    // alone must submit the password.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->connectingIndex() == -1; }, kStepTimeoutMs));
    EXPECT_FALSE(device().connected()) << "the console drops the link after a wrong password";

    tapDsp(dialog);
    // Waiting for the link as well matters, since a password field still visible from the first
    // attempt would satisfy the other half at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device().connected() && dialog->passwordField()->isVisible(); },
                                kStepTimeoutMs));
    QTest::keyClicks(dialog->passwordField(), "246810");
    ASSERT_TRUE(QTest::qWaitFor([] { return DataCenter::downloaded; }, kStepTimeoutMs));

    // One frame per password: the count spans both links, so the wrong attempt is included. The
    // single download below belongs to the accepted one.
    EXPECT_EQ(framesReceived(AuthenticateMessage::kCode), 2);
    EXPECT_TRUE(device().passwordAccepted());
    EXPECT_EQ(device().downloadsSent(), 1);
    EXPECT_EQ(openOverlay<DeviceDialog>(), nullptr);
}

TEST_F(BluezConnectFlow, TheCheckAfterSendingTheConsoleValuesRunsToItsResult)
{
    relay = std::make_unique<testing::DspRelay>(mock());
    DeviceDialog* dialog = openDeviceDialog();
    ASSERT_NE(dialog, nullptr);
    tapDsp(dialog);
    ASSERT_TRUE(QTest::qWaitFor([] { return DataCenter::downloaded; }, kStepTimeoutMs));
    auto faults = device().settings().faults;
    // The device's own value becomes -15 dB just before a download, which gives the check a
    // difference that no console edit caused.
    faults.changeBeforeDownload = [](VirtualDspState& state) { state.working.volumes[4] = -1500; };
    device().setFaults(faults);

    click(home->headerBar()->verifyButton());
    VerifyDialog* first = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (first = openOverlay<VerifyDialog>()) && first->list()->isVisible(); }, kStepTimeoutMs));
    // Counted before the click, so that the comparison at the end sees only the greeting that
    // follows the sending.
    const int greetings = framesReceived(InitMessage::kCode);
    click(first->sendButton());

    VerifyDialog* again = nullptr;
    const QString agreed = QStringLiteral("No differences: the console and the device hold the same values.");
    // A dialog being open is not enough, as the first one may still be there; only the status text
    // tells that the second check has finished without differences. The long timeout covers the
    // import that runs before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (again = openOverlay<VerifyDialog>()) && again->status()->text() == agreed; },
                                kImportTimeoutMs))
        << "last toast: " << Toast::lastText().toStdString();
    // Comparing the whole list proves the order as well as the number: a repeated, missing or
    // swapped slice would fail.
    EXPECT_EQ(device().importSlices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(framesReceived(EffectMessage::kCode), 1);
    EXPECT_EQ(framesReceived(InitMessage::kCode), greetings + 1);
    // One download belongs to the connection, the other two to the check before sending and the
    // check after it.
    EXPECT_EQ(device().downloadsSent(), 3);
}

TEST_F(BluezConnectFlow, AnOfflineChangeIsKeptUntilTheInstallerTakesTheDeviceValues)
{
    VerifyDialog* choice = connectWithOfflineChange();
    ASSERT_NE(choice, nullptr);
    // The offline -10 dB still stands although the link is up: connecting alone must not overwrite
    // it before the installer has chosen.
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -1000);
    EXPECT_TRUE(History::canUndo());
    click(choice->takeButton());
    ASSERT_TRUE(QTest::qWaitFor([] { return DataCenter::downloaded; }, kStepTimeoutMs));
    EXPECT_EQ(DataCenter::activeMode.volumes[0], -300);
    // Taking the device's values must send no import frame, and the line after the next confirms
    // that the DSP still holds its -3 dB.
    EXPECT_EQ(v2FramesReceived(ImportMessage::kCode), 0);
    EXPECT_EQ(device().state().working.volumes[0], -300);
}

TEST_F(BluezConnectFlow, AnOfflineChangeSentToTheDspKeepsTheHistoryAndIsChecked)
{
    VerifyDialog* choice = connectWithOfflineChange();
    ASSERT_NE(choice, nullptr);
    click(choice->sendButton());
    VerifyDialog* check = nullptr;
    const QString agreed = QStringLiteral("No differences: the console and the device hold the same values.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return (check = openOverlay<VerifyDialog>()) && check->status()->text() == agreed; },
                                kImportTimeoutMs))
        << "last toast: " << Toast::lastText().toStdString();
    // One frame for each of the eight import slices, recognised by start byte 0xFA and the code at
    // index 4.
    EXPECT_EQ(v2FramesReceived(ImportMessage::kCode), 8);
    EXPECT_EQ(framesReceived(EffectMessage::kCode), 1);
    // The offline -10 dB has replaced the DSP's -3 dB, and the edit can still be undone
    // afterwards.
    EXPECT_EQ(device().state().working.volumes[0], -1000);
    EXPECT_TRUE(History::canUndo());
}

} // namespace
} // namespace korvell

#endif
