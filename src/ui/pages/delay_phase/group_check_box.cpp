/*
 * Paints a small checkable button in one of two looks, chosen by isChecked(), while
 * QAbstractButton keeps the state and asks for the repaint when it changes.
 */
#include "ui/pages/delay_phase/group_check_box.h"

#include <QPainter>
#include <QPainterPath>

namespace korvell {

GroupCheckBox::GroupCheckBox(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize, kSize);
}

void GroupCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the border, which is 2 pixels wide and centred on the edge of the
    // box: 18 pixels become 16, from 1 to 17, and the outer half of the line just fits.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0xFFEFAA18));
        painter.drawRoundedRect(box, 3, 3);
        QPainterPath tick;
        // The corners are fractions of the box, so the tick scales with kSize. At 16 pixels it
        // runs from (4.52, 9.32) through (7.72, 12.52) to (13.8, 5.8).
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.80, box.top() + box.height() * 0.30);
        QPen pen(Qt::black, 2.2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(QColor(0x37, 0x47, 0x4F), 2)); // dark slate
        painter.setBrush(QColor(0xD6, 0xD8, 0xDE));
        painter.drawRoundedRect(box, 3, 3);
    }
}

} // namespace korvell
