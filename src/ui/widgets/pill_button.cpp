/*
 * Draws a text button whose left and right ends are rounded separately, and works out its size.
 * paintEvent settles the colours from the subclass and the pressed state, packs them with the rest
 * of the look into a PictureKey and passes paintPill on as the drawing step. sizeHint and
 * paintPill measure the same shownText in the same type size, so a button at its hinted width
 * draws its text unscaled.
 */
#include "ui/widgets/pill_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace korvell {

namespace {
constexpr int kPaddingX = 12;

QPainterPath pillPath(const QRectF& r, qreal left, qreal right)
{
    // Half the shorter side is the most a corner can take: the default radius 25 becomes 12.5 on a
    // box 100 x 25, and the two arcs of an end meet as a half-circle.
    const qreal limit = std::min(r.height(), r.width()) / 2.0;
    left = std::clamp(left, 0.0, limit);
    right = std::clamp(right, 0.0, limit);
    QPainterPath path;
    path.moveTo(r.left() + left, r.top());
    path.lineTo(r.right() - right, r.top());
    // Arc angles count anticlockwise from three o'clock, so the sweep of -90 keeps the outline
    // clockwise. Radius 0 leaves a square corner.
    if (right > 0)
        path.arcTo(QRectF(r.right() - 2 * right, r.top(), 2 * right, 2 * right), 90, -90);
    path.lineTo(r.right(), r.bottom() - right);
    if (right > 0)
        path.arcTo(QRectF(r.right() - 2 * right, r.bottom() - 2 * right, 2 * right, 2 * right), 0, -90);
    path.lineTo(r.left() + left, r.bottom());
    if (left > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * left, 2 * left, 2 * left), 270, -90);
    path.lineTo(r.left(), r.top() + left);
    if (left > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * left, 2 * left), 180, -90);
    path.closeSubpath();
    return path;
}
} // namespace

PillButton::PillButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PillButton::setRadii(qreal left, qreal right)
{
    _leftRadius = left;
    _rightRadius = right;
    update();
}

void PillButton::setTextPixelSize(int pixelSize)
{
    _textPixelSize = pixelSize;
    // The hinted width depends on the type size; setRadii changes no size and only repaints.
    updateGeometry();
    update();
}

QString PillButton::shownText() const
{
    QString shown = text();
    shown.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return shown;
}

QSize PillButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(_textPixelSize);
    const int textWidth = qCeil(QFontMetricsF(f).horizontalAdvance(shownText()));
    return {textWidth + 2 * kPaddingX, kHeight};
}

// Leaves out the text width, so a layout may squeeze the button below its text; paintPill then
// shrinks the text.
QSize PillButton::minimumSizeHint() const { return {2 * kPaddingX, kHeight}; }

void PillButton::paintEvent(QPaintEvent*)
{
    QColor fill = backgroundColor();
    if (isEnabled() && isDown())
        fill = fill.lighter(130);
    const QColor text = textColor();
    QPainter painter(this);
    // The pressed state has no entry of its own because it already shows in fill.
    const PictureKey key{this->text(), font(),     fill.rgba(),    text.rgba(),
                         _leftRadius,  _rightRadius, _textPixelSize, hasFocus()};
    _picture.draw(painter, *this, key, [&](QPainter& picture) { paintPill(picture, fill, text); });
}

void PillButton::paintPill(QPainter& painter, const QColor& fill, const QColor& text) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = rect();
    painter.fillPath(pillPath(area, _leftRadius, _rightRadius), fill);
    if (hasFocus()) {
        painter.setPen(QPen(selectedColor(), 1));
        painter.drawPath(pillPath(area.adjusted(0.5, 0.5, -0.5, -0.5), _leftRadius, _rightRadius));
    }

    // Scaled down, never up, so that long (Chinese or English) texts fit.
    QFont f = font();
    f.setPixelSize(_textPixelSize);
    const qreal available = std::max<qreal>(1.0, width() - 8.0);
    const QString shown = shownText();
    const qreal needed = QFontMetricsF(f).horizontalAdvance(shown);
    QRectF textArea = area;
    if (needed > available) {
        // At width 68, 60 is available, so a text 80 wide is scaled by 0.75 about the centre.
        // textArea is in unscaled coordinates and therefore 82 wide.
        const qreal scale = available / needed;
        painter.translate(area.center());
        painter.scale(scale, scale);
        painter.translate(-area.center());
        textArea = QRectF(area.center().x() - needed / 2 - 1, area.top(), needed + 2, area.height());
    }
    painter.setFont(f);
    painter.setPen(text);
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace korvell
