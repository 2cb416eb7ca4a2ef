#pragma once

#include "core/models/selection.h"
#include "core/store/data_center.h"
#include "core/util/manual_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace korvell::testing {

// A shown, active window to put controls in, with a plain line edit at the end
// that can take the focus away from them. Time runs on a manual clock.
class WidgetHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataCenter::restoreDefaults();
        Selection::reset();
        Scheduler::setCurrent(&clock);
        window = std::make_unique<QWidget>();
        layout = new QVBoxLayout(window.get());
    }

    void TearDown() override
    {
        window.reset();
        Scheduler::setCurrent(nullptr);
        DataCenter::restoreDefaults();
        Selection::reset();
    }

    template <typename T, typename... Args>
    T* add(Args&&... args)
    {
        auto* widget = new T(std::forward<Args>(args)...);
        layout->addWidget(widget);
        return widget;
    }

    // Shows the window with a trailing focus sink and makes it active.
    void show()
    {
        sink = new QLineEdit(window.get());
        sink->setObjectName(QStringLiteral("sink"));
        layout->addWidget(sink);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A wheel turn over a widget: notches > 0 roll away from the user (Qt's
    // positive angle), < 0 towards the user.
    static void wheel(QWidget* target, int notchesAway, bool horizontal = false)
    {
        wheelBy(target, horizontal ? QPoint(120 * notchesAway, 0) : QPoint(0, 120 * notchesAway));
    }

    // A wheel event with a raw angle (eighths of a degree; 120 is one notch).
    static void wheelBy(QWidget* target, QPoint angle)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    ManualClock clock;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* sink = nullptr;
};

} // namespace korvell::testing
