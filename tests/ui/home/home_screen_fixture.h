#pragma once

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
#include "core/verify/device_verification.h"
#include "ui/home/my_home_page.h"
#include "ui/shell/toast.h"

#include "home_fixture.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace korvell::testing {

// The home screen in a shown window over the scheduler and platform channel a
// test installs first, with Bluetooth available and the process-wide host
// state reset around it.
class HomeScreenFixture : public ::testing::Test {
protected:
    void openHome()
    {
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

    // Closes the window and asks the platform to drop the link; the test lets
    // that settle before resetHost().
    void closeHome()
    {
        window.reset();
        QApplication::processEvents();
        DeviceVerification::abandon();
        BluetoothLECommunicator::instance().disconnect();
    }

    void forgetHome()
    {
        resetHost();
        FileDialogs::setCurrent(nullptr);
        MyHomePage::forgetRememberedPage();
        AppLocalizations::setActive(AppLocalizations::Form::English);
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

    // The open (not yet closing) dialog of that type.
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

    ScriptedFileDialogs files;
    std::unique_ptr<QWidget> window;
    MyHomePage* home = nullptr;
    ConsoleCapture console;
};

} // namespace korvell::testing
