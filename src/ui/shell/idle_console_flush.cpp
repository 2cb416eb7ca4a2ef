/*
 * Ties the console's flush to the event dispatcher's aboutToBlock signal.
 */
#include "ui/shell/idle_console_flush.h"

#include "core/util/console.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace korvell {

IdleConsoleFlush::IdleConsoleFlush(QObject* parent) : QObject(parent)
{
    // Without a dispatcher in this thread nothing is connected, so the application object must
    // exist first.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] {
            if (consoleHeldBytes() > 0)
                flushConsole();
        });
}

} // namespace korvell
