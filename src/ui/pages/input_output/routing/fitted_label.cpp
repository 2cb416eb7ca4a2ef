/*
 * Draws one line of text at a chosen pixel size, cut to the width it is given, and works out
 * whether a cut is needed. The tooltip depends on text, pixel size and width, so each of the three
 * refreshes it when it changes.
 */
#include "ui/pages/input_output/routing/fitted_label.h"

#include <QFontMetricsF>
#include <QPainter>

namespace korvell {

FittedLabel::FittedLabel(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {}

void FittedLabel::setText(const QString& text)
{
    if (_text == text)
        return;
    _text = text;
    _showWhole();
    update();
}

void FittedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _showWhole();
}

bool FittedLabel::isElided() const
{
    QFont f = font();
    f.setPixelSize(_pixelSize);
    // The 2 matches the room paintEvent gives the text: at width 66, text wider than 64 counts as
    // elided.
    return QFontMetricsF(f).horizontalAdvance(_text) > width() - 2;
}

void FittedLabel::_showWhole()
{
    setToolTip(isElided() ? _text : QString());
}

void FittedLabel::setPixelSize(int pixelSize)
{
    _pixelSize = pixelSize;
    _showWhole();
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
    // The 4 exceeds the 2 held back when painting, so a label at its hinted width shows the whole
    // text.
    return {metrics.horizontalAdvance(_text) + 4, metrics.height()};
}

QSize FittedLabel::minimumSizeHint() const { return {10, sizeHint().height()}; }

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setPixelSize(_pixelSize);
    painter.setFont(f);
    painter.setPen(_color);
    painter.drawText(rect(), Qt::AlignCenter, QFontMetrics(f).elidedText(_text, Qt::ElideRight, qMax(0, width() - 2)));
}

} // namespace korvell
