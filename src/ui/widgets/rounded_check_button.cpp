/*
 * Paints a round toggle that does not switch itself: a click asks the owner for the opposite
 * state, and circle and text follow once the owner sets it.
 */
#include "ui/widgets/rounded_check_button.h"

#include "ui/localization/bilingual.h"
#include "ui/shell/theme.h"

#include <QPainter>

namespace korvell {

RoundedCheckButton::RoundedCheckButton(qreal size, QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(qRound(size), qRound(size));
    // nextCheckState does nothing, so isChecked() still holds the old state here; a click on an
    // OFF button reports true.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (auto onChanged = _onChanged)
            onChanged(!isChecked());
    });
}

QString RoundedCheckButton::stateText() const { return isChecked() ? bilingual("ON", "开") : bilingual("OFF", "关"); }

QColor RoundedCheckButton::fillColor() const
{
    return isChecked() ? QColor::fromRgb(0x4C, 0xAF, 0x50) : QColor::fromRgb(0x9E, 0x9E, 0x9E);
}

void RoundedCheckButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = fillColor();
    // Disabled is tested first, so the pressed shade applies to an enabled button only.
    if (!isEnabled())
        fill.setAlphaF(0.4);
    else if (isDown())
        fill = fill.darker(115);
    painter.setPen(hasFocus() ? QPen(theme::accent(), 1.5) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // The inset leaves room for the outer half of the 1.5-pixel focus ring.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QFont f = font();
    f.setPixelSize(15);
    painter.setFont(f);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, stateText());
}

} // namespace korvell
