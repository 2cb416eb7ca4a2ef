#include "core/util/console.h"
#include "ui/shell/idle_console_flush.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace korvell {
namespace {

// Lines held while the program is busy go out as soon as its event loop waits.
TEST(IdleConsoleFlush, HeldLinesGoOutWhenTheEventLoopWaits)
{
    flushConsole();
    IdleConsoleFlush idleFlush;
    consoleLine("busy: this line is held");
    ASSERT_GT(consoleHeldBytes(), 0u);

    QEventLoop loop;
    // The loop waits for this timer, and quits when it fires.
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(consoleHeldBytes(), 0u);
}

} // namespace
} // namespace korvell
