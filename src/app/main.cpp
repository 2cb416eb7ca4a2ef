#include "ble/platform/qt_scheduler.h"
#include "ble/qt_bluetooth/qt_bluetooth_channel.h"
#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "ble/virtual_dsp/virtual_dsp_demo.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "ui/shell/application_style.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The settings (the remembered language) live under this name.
    QApplication::setOrganizationName(QStringLiteral("KORVELL"));
    QApplication::setApplicationName(QStringLiteral("KORVELL"));
    QApplication::setApplicationVersion(QStringLiteral(KORVELL_VERSION));
    korvell::applyApplicationStyle(app);

    korvell::QtScheduler scheduler;
    korvell::Scheduler::setCurrent(&scheduler);

    // The radio through Qt Bluetooth, or with --virtual-dsp a simulated DSP behind
    // the same platform channel, so the console can be tried without hardware.
    std::unique_ptr<korvell::PlatformChannel> platform;
    if (QApplication::arguments().contains(QStringLiteral("--virtual-dsp")))
        platform = std::make_unique<korvell::VirtualDspChannel>(korvell::VirtualDspDemo::settings(),
                                                                korvell::VirtualDspDemo::state());
    else
        platform = std::make_unique<korvell::QtBluetoothChannel>();
    korvell::BluetoothLE::setPlatformChannel(platform.get());
    korvell::BluetoothLECommunicator::instance();

    korvell::MainWindow window;
    // The window set-up runs once the event loop is up and the native window can be placed.
    QTimer::singleShot(0, &window, [&window] { window.setUpAndShow(); });

    const int result = app.exec();
    korvell::BluetoothLE::setPlatformChannel(nullptr);
    korvell::Scheduler::setCurrent(nullptr);
    return result;
}
