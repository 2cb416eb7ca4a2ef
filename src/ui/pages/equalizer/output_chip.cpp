/*
 * Paints an output's name on a pill-shaped chip. setName and setEdited store the state and ask for
 * a repaint. paintEvent then gathers that state into a key and passes paintChip along as the
 * drawing step.
 */
#include "ui/pages/equalizer/output_chip.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

namespace korvell {

OutputChip::OutputChip(QWidget* parent) : QAbstractButton(parent)
{
    setMinimumSize(kMinimumWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void OutputChip::setName(const QString& name, int pixelSize)
{
    _pixelSize = pixelSize;
    setText(name);
    QFont font = this->font();
    font.setPixelSize(pixelSize);
    // The room is the width less 14: 56 at the full 70, 40 at the minimum of 54. The answer holds
    // for the present width only, so OutputStrip calls setName again on every resize.
    const bool whole = QFontMetricsF(font).horizontalAdvance(name) <= textRoom();
    setToolTip(whole ? QString() : name);
    setAccessibleName(name);
    update();
}

void OutputChip::setEdited(bool edited)
{
    if (_edited == edited)
        return;
    _edited = edited;
    update();
}

QColor OutputChip::backgroundColor() const
{
    return _edited ? QColor::fromRgba(0xFFEFAA18) : QColor(0xD6, 0xD8, 0xDE);
}

void OutputChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // What paintChip draws depends on these values, so a new input to the drawing belongs in the
    // key too.
    _picture.draw(painter, *this, PictureKey{text(), font(), _pixelSize, _edited, isDown()},
                  [this](QPainter& picture) { paintChip(picture); });
}

void OutputChip::paintChip(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = rect();
    QColor fill = backgroundColor();
    if (isDown())
        fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, area.height() / 2.0, area.height() / 2.0);

    QFont font = this->font();
    font.setPixelSize(_pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignCenter, QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(textRoom())));
}

} // namespace korvell
