/*
 * Paints a pill-shaped button whose size is fixed, so the text adapts to the chip. The edited
 * state only chooses the fill, and a press darkens that fill for as long as it is held.
 */
#include "ui/pages/equalizer/channel_chip.h"

#include <QFontMetricsF>
#include <QPainter>

namespace korvell {

ChannelChip::ChannelChip(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ChannelChip::setEdited(bool edited)
{
    if (_edited == edited)
        return;
    _edited = edited;
    update();
}

QColor ChannelChip::backgroundColor() const
{
    return _edited ? QColor::fromRgba(0xFFEFAA18) : QColor(0xD6, 0xD8, 0xDE);
}

void ChannelChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = rect();
    QColor fill = backgroundColor();
    if (isDown())
        fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, area.height() / 2.0, area.height() / 2.0);

    // Long custom names shrink to fit between the rounded ends.
    QFont font = this->font();
    font.setPixelSize(kTextPixelSize);
    // Keeps a quarter of the height free at each end, where the pill curves inwards.
    const double room = area.width() - area.height() / 2.0;
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    // Scales the font by room over width: a text twice as wide as the room gets half of
    // kTextPixelSize. The cast rounds down, and 6 pixels is the floor, so an extremely long text
    // can still be wider than the room.
    if (textWidth > room && textWidth > 0)
        font.setPixelSize(std::max(6, static_cast<int>(kTextPixelSize * room / textWidth)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignCenter, text());
}

} // namespace korvell
