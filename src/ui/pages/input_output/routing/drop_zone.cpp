/*
 * Follows one drag from entry to drop or leave, and keeps a keyed list of card widgets in a scroll
 * area. The drag is judged once, on entry; the stored payload then decides how moves, the leave
 * and the drop are answered. Card updates compare the new keys with the map, reuse what is there
 * and hide the rest last, since hiding can call back into the same update.
 */
#include "ui/pages/input_output/routing/drop_zone.h"

#include "ui/pages/input_output/routing/route_payload.h"
#include "ui/widgets/thin_scroll_bar_style.h"

#include <QDragEnterEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korvell {

namespace {
constexpr int kMinimumWidth = 76;
constexpr int kMinimumHeight = 60;
constexpr int kPadding = 4;
constexpr int kSpacing = 4;
} // namespace

DropZone::DropZone(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->verticalScrollBar()->setStyle(ThinScrollBarStyle::instance());
    _content = new QWidget(_scroll);
    _list = new QVBoxLayout(_content);
    _list->setContentsMargins(0, kPadding, 0, kPadding);
    _list->setSpacing(kSpacing);
    _list->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _scroll->setWidget(_content);
    // The scroll area paints its viewport and content opaque by default; the zone is see-through.
    _scroll->viewport()->setAutoFillBackground(false);
    _content->setAutoFillBackground(false);
    layout->addWidget(_scroll);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void DropZone::setOutlineColor(const QColor& color)
{
    if (_outline == color)
        return;
    _outline = color;
    update();
}

void DropZone::setDashedOutline(bool dashed)
{
    _dashed = dashed;
    update();
}

void DropZone::setRadius(qreal radius)
{
    _radius = radius;
    update();
}

void DropZone::setCards(const std::vector<int>& keys, const std::function<QWidget*(int)>& make)
{
    // The map is brought up to date before any card is hidden: hiding a card whose
    // editor has the focus commits that editor, and the redraw this causes comes
    // back here.
    std::vector<QPointer<QWidget>> gone;
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
            gone.push_back(it.value());
            it = _cards.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t position = 0; position < keys.size(); ++position) {
        const int key = keys[position];
        // A null value means a new key or a card destroyed elsewhere, as the map holds QPointers;
        // both get a fresh card.
        QWidget* card = _cards.value(key);
        if (!card) {
            card = make(key);
            _cards.insert(key, card);
        } else {
            // A kept card leaves the layout only to be put back at its new position; its parent
            // and visibility do not change.
            _list->removeWidget(card);
        }
        _list->insertWidget(static_cast<int>(position), card, 0, Qt::AlignHCenter);
        card->show();
    }
    // Set before the hiding below, so a nested call's newer order is not overwritten when this one
    // resumes.
    _order = keys;
    for (const QPointer<QWidget>& card : gone) {
        if (!card)
            continue;
        _list->removeWidget(card);
        // Deletion is queued before hiding because hide() may run a nested update; nothing touches
        // the card after it.
        card->deleteLater();
        card->hide();
    }
    updateGeometry();
}

QSize DropZone::sizeHint() const
{
    const QSize content = _list->sizeHint();
    // The 2 covers the outer layout's margins, which keep the cards off the outline: three cards
    // 20 high need 60 + 2 * 4 spacing + 2 * 4 padding + 2 = 78, while an empty list falls back to
    // 60.
    return {qMax(kMinimumWidth, content.width() + 2), qMax(kMinimumHeight, content.height() + 2)};
}

QSize DropZone::minimumSizeHint() const { return {kMinimumWidth, kMinimumHeight}; }

void DropZone::dragEnterEvent(QDragEnterEvent* event)
{
    _accepted.reset();
    const auto payload = RoutePayload::read(event->mimeData());
    if (!payload || (willAccept && !willAccept(*payload))) {
        event->ignore();
        return;
    }
    _accepted = payload;
    event->acceptProposedAction();
}

void DropZone::dragMoveEvent(QDragMoveEvent* event)
{
    if (_accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    if (const auto payload = std::exchange(_accepted, std::nullopt); payload && onLeave)
        onLeave(*payload);
}

void DropZone::dropEvent(QDropEvent* event)
{
    // onLeave is not called on a drop, so an owner that marks the zone during a drag has to unmark
    // it in onAccept.
    const auto payload = std::exchange(_accepted, std::nullopt);
    if (!payload) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (onAccept)
        onAccept(*payload);
}

void DropZone::paintEvent(QPaintEvent*)
{
    if (_outline.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_outline, 1);
    if (_dashed)
        pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half a pixel of inset centres the 1-wide pen on the edge pixels, so the line is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
}

} // namespace korvell
