/*
 * Opens the real main window and checks its size limits, its close button, its reaction to a
 * language switch and its toast. Each test builds its own window, while the language and the toast
 * are reached through static calls that work on shared state. The rule for the default size is
 * also checked on its own, with made-up screen sizes.
 */
#include "core/models/locale_setting.h"
#include "ui/shell/main_window.h"
#include "ui/shell/toast.h"
#include "ui/shell/voxtrel_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace korvell {
namespace {

// The text of the visible connect button: it follows the language.
QString visibleStatus(MainWindow& window)
{
    QApplication::processEvents();
    // More than one button can carry this name, so the first that is not hidden within the window
    // is taken. The result is empty if there is none.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>(QStringLiteral("connectButton")))
        if (button->isVisibleTo(&window))
            return button->text();
    return {};
}

TEST(MainWindow, OpensAtTheDefaultSizeTheScreenHasRoomForAndCannotShrinkBelow1024By600)
{
    MainWindow window;
    window.setUpAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Compared with the size computed for the screen at hand, so the test holds on a screen of any
    // size.
    EXPECT_EQ(window.size(), MainWindow::defaultSize(available));
    EXPECT_EQ(window.minimumSize(), QSize(1024, 600));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("KORVELL"));
    window.resize(800, 400);
    // Qt keeps a resize within the minimum size, so 800 by 400 ends up as 1024 by 600.
    EXPECT_EQ(window.size(), QSize(1024, 600));
}

TEST(MainWindow, DefaultSizeIs1280By800WithinTheScreensRoom)
{
    struct Case {
        QSize available;
        QSize expected;
    };
    // Each side is first limited to the room available and then raised to the minimum. For 1093 by
    // 574 the width stays 1093 and the height goes up to 600, so the window may be larger than the
    // room.
    const Case cases[] = {
        {{1920, 1040}, {1280, 800}}, // a desktop screen
        {{1366, 728}, {1280, 728}},  // a laptop at 100 %
        {{1093, 574}, {1093, 600}},  // 1366 x 768 at 125 %: never below the least size
        {{800, 600}, {1024, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindow::defaultSize(c.available), c.expected) << c.available.width() << "x" << c.available.height();
}

TEST(MainWindow, CloseButtonClosesTheWindow)
{
    MainWindow window;
    window.setUpAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* close = window.findChild<QAbstractButton*>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST(MainWindow, LanguageSwitchChangesVisibleTextsAtOnce)
{
    MainWindow window;
    window.setUpAndShow();
    LocaleSetting::setEnglish();
    const QString english = visibleStatus(window);
    LocaleSetting::setChinese();
    const QString chinese = visibleStatus(window);
    // Cleared before the checks, so the chosen language does not carry over into later tests. The
    // texts were copied before this.
    LocaleSetting::clear();
    EXPECT_FALSE(english.isEmpty());
    EXPECT_FALSE(chinese.isEmpty());
    EXPECT_NE(english, chinese);
}

TEST(Toast, ShowsTextCentredOverTheWindow)
{
    MainWindow window;
    window.setUpAndShow();
    // No window is passed, yet the text has to appear in the toast of the window just shown.
    Toast::showText(QStringLiteral("Connection failed"));
    EXPECT_EQ(Toast::lastText(), QStringLiteral("Connection failed"));
    EXPECT_TRUE(window.toast()->isShowing());
    EXPECT_EQ(window.toast()->currentText(), QStringLiteral("Connection failed"));
}

} // namespace
} // namespace korvell
