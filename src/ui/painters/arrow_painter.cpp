/*
 * Draws an arrow that keeps its head at a fixed 12 x 10 pixels, while the shaft takes up the
 * remaining height.
 */
#include "ui/painters/arrow_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace korvell {

void ArrowPainter::paint(QPainter& painter, const QSizeF& size) const
{
    const qreal middle = size.width() / 2.0;
    const QColor grey(Qt::gray);
    // The caller's pen, brush and render hints come back with restore().
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(grey, 2));
    painter.setBrush(grey);

    QPainterPath head;
    head.moveTo(middle, 0);
    head.lineTo(middle - 6, 10);
    head.lineTo(middle + 6, 10);
    head.closeSubpath();
    painter.drawPath(head);
    painter.drawLine(QPointF(middle, 10), QPointF(middle, size.height()));
    painter.restore();
}

} // namespace korvell
