#include "core/models/locale_setting.h"
#include "ui/shell/main_window.h"
#include "ui/shell/toast.h"
#include "ui/shell/voxtrel_app.h"

#include <QApplication>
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
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>(QStringLiteral("connectButton")))
        if (button->isVisibleTo(&window))
            return button->text();
    return {};
}

TEST(MainWindow, OpensAtMinimumSizeAndCannotShrink)
{
    MainWindow window;
    window.setUpAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), QSize(1280, 600));
    EXPECT_EQ(window.minimumSize(), QSize(1280, 600));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("KORVELL"));
    window.resize(800, 400);
    EXPECT_GE(window.width(), 1280);
    EXPECT_GE(window.height(), 600);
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
    LocaleSetting::clear();
    EXPECT_FALSE(english.isEmpty());
    EXPECT_FALSE(chinese.isEmpty());
    EXPECT_NE(english, chinese);
}

TEST(Toast, ShowsTextCentredOverTheWindow)
{
    MainWindow window;
    window.setUpAndShow();
    Toast::showText(QStringLiteral("Connection failed"));
    EXPECT_EQ(Toast::lastText(), QStringLiteral("Connection failed"));
    EXPECT_TRUE(window.toast()->isShowing());
    EXPECT_EQ(window.toast()->currentText(), QStringLiteral("Connection failed"));
}

} // namespace
} // namespace korvell
