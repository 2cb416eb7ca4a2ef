#include "ui/shell/quit_when_shown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace korvell {

QuitWhenShown::QuitWhenShown(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuitWhenShown::eventFilter(QObject* watched, QEvent* event)
{
    if (!_quitting && event->type() == QEvent::Expose) {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && window->isExposed()) {
            _quitting = true;
            // After this expose has been handled: the first frame is drawn.
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvell
