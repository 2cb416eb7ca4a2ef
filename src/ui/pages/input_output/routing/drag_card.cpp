#include "ui/pages/input_output/routing/drag_card.h"

#include "ui/pages/input_output/routing/route_payload.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace korvell {

namespace {
DragCard::DragRunner& dragRunner()
{
    static DragCard::DragRunner runner;
    return runner;
}

Qt::DropAction runDrag(QDrag& drag)
{
    if (const auto& runner = dragRunner())
        return runner(drag);
    return drag.exec(Qt::CopyAction);
}

// A press on a button belongs to the button, and a focused editor keeps its own
// mouse moves (text selection); everything else on the card can start a drag.
bool canGrab(QObject* target)
{
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return false;
    return !qobject_cast<QAbstractButton*>(widget) && !widget->hasFocus();
}
} // namespace

void DragCard::setDragRunner(DragRunner runner) { dragRunner() = std::move(runner); }

DragCard::DragCard(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    installEventFilter(this);
}

void DragCard::setColors(const QColor& background, const QColor& outline)
{
    if (_background == background && _outline == outline)
        return;
    _background = background;
    _outline = outline;
    update();
}

void DragCard::setRadius(qreal radius)
{
    _radius = radius;
    update();
}

void DragCard::setDashedOutline(bool dashed)
{
    _dashed = dashed;
    update();
}

void DragCard::setDraggable(bool draggable)
{
    _draggable = draggable;
    if (!draggable)
        _pressPoint.reset();
}

void DragCard::startDrag(QPoint grabPoint)
{
    if (!_draggable || _inDrag)
        return;
    _pressPoint.reset();
    _inDrag = true;
    QPointer<DragCard> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(RoutePayload::make(_payload));
    drag->setPixmap(_copy());
    drag->setHotSpot(grabPoint);
    if (onDragStarted)
        onDragStarted();
    runDrag(*drag);
    // The owner may have rebuilt itself during the drag; only a living card reports.
    if (!self)
        return;
    _inDrag = false;
    drag->deleteLater();
    if (onDragEnded)
        onDragEnded();
}

bool DragCard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        _watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (_draggable && mouse->button() == Qt::LeftButton && (watched == this || canGrab(watched)))
            _pressPoint = mapFromGlobal(mouse->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!_pressPoint || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPoint here = mapFromGlobal(mouse->globalPosition().toPoint());
        if ((here - *_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            startDrag(*_pressPoint);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        _pressPoint.reset();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QPixmap DragCard::_copy()
{
    // The card without whatever lies behind it: the rounded corners stay see-through.
    const qreal ratio = devicePixelRatioF();
    QPixmap copy(size() * ratio);
    copy.setDevicePixelRatio(ratio);
    copy.fill(Qt::transparent);
    render(&copy, QPoint(), QRegion(), QWidget::DrawChildren);
    return copy;
}

void DragCard::showEvent(QShowEvent* event)
{
    // Children that filter their own parts (an editable name watching its editor)
    // installed those filters after this card's; installing again puts the card's
    // first, so a press and move on them still starts a drag.
    for (QObject* child : children())
        _watch(child);
    QWidget::showEvent(event);
}

void DragCard::_watch(QObject* object)
{
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        _watch(child);
}

void DragCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_outline, 1);
    if (_dashed)
        pen.setStyle(Qt::DotLine);
    painter.setPen(_outline.alpha() == 0 ? QPen(Qt::NoPen) : pen);
    painter.setBrush(_background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
}

} // namespace korvell
