#include "ui/shell/quit_when_shown.h"

#include "core/util/console.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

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
            // After this expose has been handled the first frame is drawn. The
            // program ends there, without taking its windows down, so a timed
            // run measures the start-up alone; a timing run also leaves the
            // remembered window geometry as it was.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                flushConsole();
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvell
