#pragma once

#include "ui/pages/input_output/routing/drag_card.h"
#include "ui/pages/input_output/routing/route_payload.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>
#include <vector>

namespace korvell::testing {

// Runs the drags that DragCards start. The offscreen platform has no drag of its
// own, so the driver plays the window system: it moves the drag's own mime data
// over the planned widgets through the top-level window (which finds the drop
// target under each point and sends enter, move and leave to the widgets), then
// drops it on the last one or lets it go outside.
class DragDriver {
public:
    DragDriver()
    {
        DragCard::setDragRunner([this](QDrag& drag) { return _run(drag); });
    }
    ~DragDriver() { DragCard::setDragRunner({}); }
    DragDriver(const DragDriver&) = delete;
    DragDriver& operator=(const DragDriver&) = delete;

    // The path of the next drag: the centres of hops, in order. during(i) runs
    // while the drag is over hop i.
    void plan(std::vector<QWidget*> hops, bool drop, std::function<void(int)> during = {})
    {
        _hops.clear();
        for (QWidget* hop : hops)
            _hops.emplace_back(hop);
        _drop = drop;
        _during = std::move(during);
    }

    int drags() const { return _drags; }
    std::optional<int> lastPayload() const { return _payload; }
    QSize lastPixmapSize() const { return _pixmapSize; }
    QPoint lastHotSpot() const { return _hotSpot; }
    Qt::DropAction lastResult() const { return _result; }

    // Presses on widget at from and moves far enough to start a drag.
    static void grab(QWidget* widget, QPoint from = {})
    {
        if (from.isNull())
            from = widget->rect().center();
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QTest::mouseMove(widget, from + QPoint(QApplication::startDragDistance() + 4, 2));
        QTest::mouseRelease(widget, Qt::LeftButton, {}, from);
    }

private:
    Qt::DropAction _run(QDrag& drag)
    {
        ++_drags;
        _payload = RoutePayload::read(drag.mimeData());
        _pixmapSize = drag.pixmap().deviceIndependentSize().toSize();
        _hotSpot = drag.hotSpot();
        _result = Qt::IgnoreAction;
        if (_hops.empty() || !_hops.front())
            return _result;
        QWidget* top = _hops.front()->window();
        QWindow* window = top->windowHandle();
        // What DragCard offers when it executes a drag for real.
        const Qt::DropActions actions = Qt::CopyAction;
        QPoint at;
        for (std::size_t i = 0; i < _hops.size(); ++i) {
            if (!_hops[i])
                return _result;
            at = _hops[i]->mapTo(top, _hops[i]->rect().center());
            if (i == 0) {
                QDragEnterEvent enter(at, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(window, &enter);
            }
            QDragMoveEvent move(at, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &move);
            if (_during)
                _during(static_cast<int>(i));
        }
        if (_drop) {
            QDropEvent drop(at, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &drop);
            if (drop.isAccepted())
                _result = drop.dropAction();
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(window, &leave);
        }
        _hops.clear();
        return _result;
    }

    std::vector<QPointer<QWidget>> _hops;
    bool _drop = false;
    std::function<void(int)> _during;
    int _drags = 0;
    std::optional<int> _payload;
    QSize _pixmapSize;
    QPoint _hotSpot;
    Qt::DropAction _result = Qt::IgnoreAction;
};

} // namespace korvell::testing
