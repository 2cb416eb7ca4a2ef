#include "ble/platform/qt_scheduler.h"
#include "ble/qt_bluetooth/qt_bluetooth_channel.h"
#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "ble/virtual_dsp/virtual_dsp_demo.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/session/report_applier.h"
#include "core/util/build_version.h"
#include "core/util/console.h"
#include "core/util/start_up_heap.h"
#include "ui/shell/application_style.h"
#include "ui/shell/idle_console_flush.h"
#include "ui/shell/main_window.h"
#include "ui/shell/quit_when_shown.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr const char* kUsage = R"(Usage: korvell [--virtual-dsp] [--verbose] [--quit-when-shown]

Tuning console for a 16-output car-audio DSP over Bluetooth LE.

  --virtual-dsp   adds a simulated DSP to the scan list, to try the console
                  without hardware
  --verbose       also prints the console lines that come once per
                  notification of the link (or set KORVELL_VERBOSE=1)
  --quit-when-shown
                  quits as soon as the window is first drawn, to time the
                  start-up
  --version       prints the version and exits
  --help          this text
)";

// --version and --help are answered before any window system is opened, so
// they work on a machine without a display. Returns false for any other run.
bool answerQuestion(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const bool version = std::strcmp(argv[i], "--version") == 0;
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        if (!version && !help)
            continue;
#ifdef _WIN32
        // A windowed program has no console of its own: answer in the one it was started from.
        if (AttachConsole(ATTACH_PARENT_PROCESS))
            std::freopen("CONOUT$", "w", stdout);
#endif
        if (version)
            std::printf("korvell %s\n", korvell::build_version::kNumber);
        else
            std::fputs(kUsage, stdout);
        std::fflush(stdout);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (answerQuestion(argc, argv))
        return 0;
    // A crash or a kill still writes out the console lines that explain it.
    korvell::flushConsoleOnAbnormalEnd();
    // Before the first window object: the start-up's heap in huge pages.
    korvell::reserveStartUpHeap(std::size_t{32} << 20);

    QApplication app(argc, argv);
    // The settings (the remembered language) live under this name.
    QApplication::setOrganizationName(QStringLiteral("KORVELL"));
    QApplication::setApplicationName(QStringLiteral("KORVELL"));
    QApplication::setApplicationVersion(QString::fromLatin1(korvell::build_version::kNumber));
    // Read as PNG outright: an icon left to find its format loads every image plug-in first.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/korvell/app/korvell.png"), "PNG")));
    korvell::applyApplicationStyle(app);

    // --verbose (or KORVELL_VERBOSE=1) adds the console lines that come once per
    // notification of the link.
    korvell::setConsoleVerbose(QApplication::arguments().contains(QStringLiteral("--verbose")) ||
                               qEnvironmentVariableIntValue("KORVELL_VERBOSE") != 0);

    // Held console lines go out whenever the event loop has nothing to do.
    korvell::IdleConsoleFlush idleConsoleFlush;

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
    // What the DSP reports goes into the store.
    korvell::ReportApplier::instance();

    // Timing the start-up: the run ends once the window is on the screen.
    std::unique_ptr<korvell::QuitWhenShown> quitWhenShown;
    if (QApplication::arguments().contains(QStringLiteral("--quit-when-shown")))
        quitWhenShown = std::make_unique<korvell::QuitWhenShown>();

    korvell::MainWindow window;
    // The window set-up runs once the event loop is up and the native window can be placed.
    QTimer::singleShot(0, &window, [&window] { window.setUpAndShow(); });

    const int result = app.exec();
    korvell::BluetoothLE::setPlatformChannel(nullptr);
    korvell::Scheduler::setCurrent(nullptr);
    korvell::flushConsole();
    return result;
}
