#include "ble/platform/qt_scheduler.h"
#include "ui/shell/application_style.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVELL"));
    QApplication::setApplicationVersion(QStringLiteral(KORVELL_VERSION));
    korvell::applyApplicationStyle(app);

    korvell::QtScheduler scheduler;
    korvell::Scheduler::setCurrent(&scheduler);

    korvell::MainWindow window;
    // The window set-up runs once the event loop is up and the native window can be placed.
    QTimer::singleShot(0, &window, [&window] { window.setUpAndShow(); });

    const int result = app.exec();
    korvell::Scheduler::setCurrent(nullptr);
    return result;
}
