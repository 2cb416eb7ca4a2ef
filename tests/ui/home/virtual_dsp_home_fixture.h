#pragma once

#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/link/session_password.h"
#include "core/localization/app_localizations.h"
#include "core/models/bluetooth.h"
#include "core/models/device.h"
#include "core/models/keyed_debouncer.h"
#include "core/models/selection.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"
#include "core/verify/device_verification.h"
#include "ui/home/connection_area.h"
#include "ui/home/device_dialog.h"
#include "ui/home/header_bar.h"
#include "ui/home/my_home_page.h"
#include "ui/shell/toast.h"
#include "ui/widgets/click_button.h"

#include "home_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace korvell::testing {

// The home screen against the virtual DSP on the manual clock, driven as the
// installer drives it: clicks on CONNECT, a tap on the DSP in the list, keys in
// the password field.
class VirtualDspHomeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scheduler::setCurrent(&clock);
        resetHost();
        Bluetooth::available = true;
        Device::instance();
        FileDialogs::setCurrent(&files);
        MyHomePage::forgetRememberedPage();
        Toast::clearLastText();
        window = std::make_unique<QWidget>();
        window->resize(1400, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        home = new MyHomePage(QStringLiteral("KORVELL"), window.get());
        layout->addWidget(home);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
        DeviceVerification::abandon();
        BluetoothLECommunicator::instance().disconnect();
        clock.runUntilIdle();
        resetHost();
        BluetoothLE::setPlatformChannel(nullptr);
        dsp.reset();
        FileDialogs::setCurrent(nullptr);
        MyHomePage::forgetRememberedPage();
        AppLocalizations::setActive(AppLocalizations::Form::English);
        Scheduler::setCurrent(nullptr);
    }

    static void resetHost()
    {
        KeyedDebouncer::cancelAllPending();
        DataCenter::restoreDefaults();
        Selection::reset();
        SessionPassword::forget();
        MessageCenter::clearBuffer();
        ReportApplier::instance().reset();
        BluetoothLECommunicator::instance().reset();
    }

    VirtualDsp& makeDevice(VirtualDspSettings settings = {}, VirtualDspState state = {})
    {
        dsp = std::make_unique<VirtualDspChannel>(std::move(settings), std::move(state));
        BluetoothLE::setPlatformChannel(dsp.get());
        return dsp->device();
    }
    VirtualDsp& device() { return dsp->device(); }

    // Every timer and every posted event, until nothing moves.
    void settle()
    {
        for (int round = 0; round < 5; ++round) {
            clock.runUntilIdle();
            QApplication::processEvents();
        }
    }

    template <typename T>
    T* openOverlay() const
    {
        QApplication::processEvents();
        for (ModalOverlay* overlay : ModalOverlay::openOverlays(window.get()))
            if (auto* typed = qobject_cast<T*>(overlay))
                if (!typed->isFinished())
                    return typed;
        return nullptr;
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // CONNECT, then a tap on the virtual DSP once the scan has listed it.
    DeviceDialog* connectByHand()
    {
        click(home->headerBar()->connectionArea()->button());
        DeviceDialog* dialog = openOverlay<DeviceDialog>();
        if (!dialog)
            return nullptr;
        clock.advance(std::chrono::milliseconds(50));
        tapDevice(dialog);
        return dialog;
    }

    void tapDevice(DeviceDialog* dialog)
    {
        QListWidget* list = dialog->list();
        const auto& found = dialog->scanResults();
        const auto at = std::find_if(found.begin(), found.end(), [&](const ScanResult& result) {
            return result.deviceId == device().settings().deviceId;
        });
        ASSERT_NE(at, found.end()) << "the scan did not list the virtual DSP";
        const QRect area = list->visualItemRect(list->item(int(at - found.begin())));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
    }

    // How often the device heard the version-1 command code.
    int commandsSeen(int code) const
    {
        const std::vector<int>& seen = dsp->device().commandsSeen();
        return static_cast<int>(std::count(seen.begin(), seen.end(), code));
    }

    ManualClock clock;
    std::unique_ptr<VirtualDspChannel> dsp;
    ScriptedFileDialogs files;
    std::unique_ptr<QWidget> window;
    MyHomePage* home = nullptr;
    ConsoleCapture console;
};

} // namespace korvell::testing
