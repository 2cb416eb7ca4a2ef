/*
 * Draws a row of ticks and percentage labels, placed from the width of the area and hung from its
 * vertical centre. tickX() maps a tick's index to its x, and paint() uses it for the ticks.
 */
#include "ui/painters/scale_painter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace korvell {

// With 100 divisions and a width of 224 the span is 200, so tick 50 lies at 12 + 2 * 50 = 112.
qreal ScalePainter::tickX(int i, qreal width) const
{
    const qreal span = width - 2 * kInset;
    return kInset + span / _divisions * i;
}

void ScalePainter::paint(QPainter& painter, const QSizeF& size) const
{
    // Zero divisions would make tickX() divide by zero.
    if (_divisions <= 0)
        return;
    const qreal a = size.height() / 2.0;
    painter.save();
    painter.setPen(QPen(Qt::white, 0)); // cosmetic hairline
    for (int i = 0; i <= _divisions; ++i) {
        const qreal x = tickX(i, size.width());
        // y grows downwards, so ticks rise from a - 10: 8 pixels for every tenth, 5 for the
        // others.
        const qreal end = i % 10 == 0 ? a - 18 : a - 15;
        painter.drawLine(QPointF(x, a - 10), QPointF(x, end));
    }

    QFont font = painter.font();
    font.setPixelSize(8);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal labelSpan = size.width() - 2 * kInset;
    for (int i = 0; i <= 10; ++i) {
        const QString label = QString::number(i * 10);
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, size.width(), 100), Qt::AlignLeft, label);
        // Labels sit at tenths of the span whatever the divisions are; they match every tenth tick
        // only with 100.
        const qreal x = kInset + labelSpan / 10 * i;
        const QPointF topLeft(x - std::ceil(bounds.width()) / 2, a - 18 - 5 - std::ceil(bounds.height()) / 2);
        painter.drawText(QRectF(topLeft, QSizeF(std::ceil(bounds.width()), std::ceil(bounds.height()))),
                         Qt::AlignCenter, label);
    }
    painter.restore();
}

} // namespace korvell
