/*
 * Converts between pointer pixels and values, and draws the scale, the track and the thumb. A left
 * press starts a drag, moves report while it lasts, and the left release ends it. None of these
 * steps writes _value, so the thumb follows the pointer only if the owner answers each report with
 * setValue.
 */
#include "ui/widgets/slider_track.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvell {

namespace {
// The scale is drawn for an area of this height whose middle is the track line.
constexpr int kScaleArea = 28;
} // namespace

SliderTrack::SliderTrack(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(false);
}

void SliderTrack::setValue(double value)
{
    _value = value;
    update();
}

double SliderTrack::positionToValue(double x) const
{
    // The floor of 1 keeps the divisor positive when the widget is no wider than its two insets.
    const double span = std::max(1.0, width() - 2 * ScalePainter::kInset);
    const double value = (x - ScalePainter::kInset) / span * (kMaximum - kMinimum) + kMinimum;
    return std::clamp(value, kMinimum, kMaximum);
}

double SliderTrack::valueToPosition(double value) const
{
    const double span = width() - 2 * ScalePainter::kInset;
    // Clamped for drawing only: a value of 120 puts the thumb at the right end, while value()
    // still returns 120.
    const double share = (std::clamp(value, kMinimum, kMaximum) - kMinimum) / (kMaximum - kMinimum);
    return ScalePainter::kInset + span * share;
}

double SliderTrack::snap(double position) { return std::floor(position + 0.5); }

// The position is clamped before it is rounded, so a pointer dragged past an end reports exactly 0
// or 100. Successive moves within one step report the same value again.
void SliderTrack::reportAt(double x)
{
    if (auto onChanged = _onChanged)
        onChanged(snap(positionToValue(x)));
}

void SliderTrack::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    _dragging = true;
    update();
    reportAt(event->position().x());
}

void SliderTrack::mouseMoveEvent(QMouseEvent* event)
{
    if (_dragging)
        reportAt(event->position().x());
}

void SliderTrack::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing reports nothing, because the press or the last move already did.
    if (event->button() == Qt::LeftButton && _dragging) {
        _dragging = false;
        update();
    }
}

void SliderTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int y = trackY();

    painter.save();
    // Puts the middle of the scale area on the track line: at height 46 the line is at 31, so the
    // area starts at 17.
    painter.translate(0, y - kScaleArea / 2.0);
    _scale.paint(painter, QSizeF(width(), kScaleArea));
    painter.restore();

    const double left = ScalePainter::kInset;
    const double right = width() - ScalePainter::kInset;
    const double thumb = valueToPosition(_value);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inactiveColor());
    painter.drawRoundedRect(QRectF(left, y - 2, right - left, 4), 2, 2);
    painter.setBrush(isEnabled() ? activeColor() : QColor(Qt::gray));
    painter.drawRoundedRect(QRectF(left, y - 3, thumb - left, 6), 3, 3);
    if (_dragging) {
        QColor overlay = activeColor();
        overlay.setAlpha(50);
        painter.setBrush(overlay);
        painter.drawEllipse(QPointF(thumb, y), kOverlayRadius, kOverlayRadius);
        // Brings back the solid brush; otherwise the thumb would be drawn with the translucent
        // overlay colour.
        painter.setBrush(isEnabled() ? activeColor() : QColor(Qt::gray));
    }
    painter.drawEllipse(QPointF(thumb, y), kThumbRadius, kThumbRadius);
}

} // namespace korvell
