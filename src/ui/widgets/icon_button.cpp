#include "ui/widgets/icon_button.h"

#include "ui/widgets/material_icons.h"

#include <QPainter>

namespace korvell {

IconButton::IconButton(char16_t codepoint, int glyphSize, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), _codepoint(codepoint), _glyphSize(glyphSize), _color(color)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onPressed)
            _onPressed();
    });
}

QSize IconButton::sizeHint() const { return {_glyphSize, _glyphSize}; }

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = _color;
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.35);
    else if (isDown())
        color = color.darker(130);
    const QRectF area((width() - _glyphSize) / 2.0, (height() - _glyphSize) / 2.0, _glyphSize, _glyphSize);
    MaterialIcons::draw(painter, area, _codepoint, color);
}

} // namespace korvell
