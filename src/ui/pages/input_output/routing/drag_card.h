#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;

namespace korvell {

// A rounded card of the routing panels. When draggable, pressing anywhere on it
// (its buttons and a focused editor aside) and moving past the drag distance
// starts a drag whose payload is the card's integer and whose pixmap is a copy
// of the card held at the grab point; the card itself stays where it is.
class DragCard : public QWidget {
    Q_OBJECT

public:
    // Runs a prepared drag to its end and returns the drop action. The default
    // is QDrag::exec; tests put a runner in place that delivers the drag and drop
    // events to the target widgets, since the offscreen platform has no real drag.
    using DragRunner = std::function<Qt::DropAction(QDrag&)>;
    static void setDragRunner(DragRunner runner);

    explicit DragCard(QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& outline);
    void setRadius(qreal radius);
    void setDashedOutline(bool dashed);

    void setPayload(int payload) { _payload = payload; }
    int payload() const { return _payload; }
    void setDraggable(bool draggable);
    bool isDraggable() const { return _draggable; }

    // Called just before the drag runs and just after it has ended, dropped or not.
    std::function<void()> onDragStarted;
    std::function<void()> onDragEnded;

    // Starts the drag as if the card had been grabbed at grabPoint (card coordinates).
    void startDrag(QPoint grabPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _watch(QObject* object);
    QPixmap _copy();

    QColor _background = Qt::transparent;
    QColor _outline = Qt::transparent;
    qreal _radius = 10;
    bool _dashed = false;
    int _payload = 0;
    bool _draggable = false;
    bool _inDrag = false;
    std::optional<QPoint> _pressPoint;
};

} // namespace korvell
