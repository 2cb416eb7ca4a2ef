/*
 * Draws a small pill that shows whether the phase is inverted, and reports taps without changing
 * itself. A click passes the wanted state to onToggled, and the owner answers with setState, which
 * stores both flags, syncs the checked state and repaints; until then the old phase stays on
 * screen.
 */
#include "ui/pages/input_output/routing/phase_toggle.h"

#include "core/util/console.h"
#include "ui/localization/bilingual.h"

#include <QMouseEvent>
#include <QPainter>

namespace korvell {

namespace {
const QColor kAmber = QColor::fromRgba(0xFFEFAA18);
const QColor kCardGrey = QColor::fromRgba(0xFFBEC4D3);
} // namespace

PhaseToggle::PhaseToggle(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    // Checkable, so assistive technology reads the phase as the toggle's state.
    setCheckable(true);
    setState(false, false);
    // clicked fires on a click but not on setChecked, so an owner that calls setState from
    // onToggled starts no loop. At 0° a tap reports true, at 180° false.
    connect(this, &QAbstractButton::clicked, this, [this] {
        consoleLine("onTap!");
        if (_active && onToggled)
            onToggled(!_inverted);
    });
}

void PhaseToggle::setState(bool inverted, bool active)
{
    _inverted = inverted;
    _active = active;
    setChecked(inverted);
    // Only a toggle that acts looks like one.
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QString phase = inverted ? bilingual("Phase 180° (inverted)", "相位 180°（反相）")
                                   : bilingual("Phase 0° (normal)", "相位 0°（正相）");
    setToolTip(active ? phase + bilingual(": click to invert", "：点击切换") : phase + bilingual(" (input not available)", "（此输入不可用）"));
    update();
}

void PhaseToggle::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    consoleLine(QStringLiteral("onTapDown: Offset(%1, %2)!").arg(at.x(), 0, 'f', 1).arg(at.y(), 0, 'f', 1).toStdString());
    // The base class tracks the press; without this call no click would follow.
    QAbstractButton::mousePressEvent(event);
}

void PhaseToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_inverted ? kAmber : kCardGrey);
    // A radius of 10 is half the height of 20, so the ends are full half circles.
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    QFont font = painter.font();
    font.setPointSizeF(11);
    painter.setFont(font);
    painter.setPen(_active ? QColor(Qt::black) : QColor(Qt::gray));
    painter.drawText(rect(), Qt::AlignCenter, _inverted ? bilingual("180°", "反相") : bilingual("0°", "正相"));
}

} // namespace korvell
