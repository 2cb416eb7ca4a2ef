#include "ui/shell/main_window.h"

#include "ui/shell/toast.h"
#include "ui/shell/voxtrel_app.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace korvell {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QString::fromLatin1(VoxtrelApp::kTitle));
    setObjectName(QStringLiteral("mainWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _app = new VoxtrelApp(this);
    layout->addWidget(_app);
    _toast = new Toast(this);
}

void MainWindow::setUpAndShow()
{
    if (_setUp)
        return;
    _setUp = true;
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth, kMinimumHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - rect().center());
    }
    show();
}

} // namespace korvell
