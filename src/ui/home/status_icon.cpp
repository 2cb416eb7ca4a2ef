/*
 * Paints one glyph across the widget's square and lets mouse events through to what lies beneath.
 */
#include "ui/home/status_icon.h"

#include "ui/widgets/material_icons.h"

#include <QPainter>

namespace korvell {

StatusIcon::StatusIcon(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusIcon::setGlyph(char16_t codepoint, const QColor& color)
{
    _codepoint = codepoint;
    _color = color;
    update();
}

void StatusIcon::paintEvent(QPaintEvent*)
{
    // Codepoint 0, the state before the first setGlyph, leaves the square empty.
    if (!_codepoint)
        return;
    QPainter painter(this);
    MaterialIcons::draw(painter, rect(), _codepoint, _color);
}

} // namespace korvell
