#include "ui/pages/input_output/routing/fitted_label.h"

#include <QPainter>

namespace korvell {

FittedLabel::FittedLabel(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {}

void FittedLabel::setText(const QString& text)
{
    if (_text == text)
        return;
    _text = text;
    update();
}

void FittedLabel::setPixelSize(int pixelSize)
{
    _pixelSize = pixelSize;
    updateGeometry();
    update();
}

void FittedLabel::setColor(const QColor& color)
{
    if (_color == color)
        return;
    _color = color;
    update();
}

QSize FittedLabel::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(_pixelSize);
    const QFontMetrics metrics(f);
    return {metrics.horizontalAdvance(_text) + 4, metrics.height()};
}

QSize FittedLabel::minimumSizeHint() const { return {10, sizeHint().height()}; }

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setPixelSize(_pixelSize);
    const qreal natural = QFontMetricsF(f).horizontalAdvance(_text);
    const qreal room = width() - 2;
    if (natural > room && room > 0)
        f.setPixelSize(qMax(6, static_cast<int>(_pixelSize * room / natural)));
    painter.setFont(f);
    painter.setPen(_color);
    painter.drawText(rect(), Qt::AlignCenter, _text);
}

} // namespace korvell
