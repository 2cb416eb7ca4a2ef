/*
 * Paints a glyph button and turns Qt's press, release and click signals into calls of one
 * callback. A plain button calls it on the click; a repeating one calls it on the press and then
 * from a timer that rearms itself while the button stays down. Release cancels the timer.
 */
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
        // A repeating button has already acted at the press, so its click must not act again.
        if (!_repeating && _onPressed)
            _onPressed();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (!_repeating)
            return;
        // Armed before the callback runs, since the callback may destroy this button; the local
        // copy keeps the function alive meanwhile.
        _repeatWhileHeld(kRepeatDelay);
        if (auto onPressed = _onPressed)
            onPressed();
    });
    connect(this, &QAbstractButton::released, this, [this] { _repeat.cancel(); });
}

void IconButton::setRepeating(bool repeating)
{
    _repeating = repeating;
    if (!repeating)
        _repeat.cancel();
}

void IconButton::_repeatWhileHeld(std::chrono::milliseconds after)
{
    // Time comes from the system's scheduler, so a held button repeats on the
    // same clock as the debounce of the commands it causes.
    _repeat.start(after, [this] {
        // A button disabled while held stops here without rearming.
        if (!isDown() || !isEnabled())
            return;
        _repeatWhileHeld(kRepeatInterval);
        if (auto onPressed = _onPressed)
            onPressed();
    });
}

QSize IconButton::sizeHint() const { return {_glyphSize, _glyphSize}; }

void IconButton::paintEvent(QPaintEvent*)
{
    QColor color = _color;
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.35);
    else if (isDown())
        color = color.darker(130);
    QPainter painter(this);
    _picture.draw(painter, *this, PictureKey{_codepoint, color.rgba(), _glyphSize, isEnabled(), isDown()},
                  [&](QPainter& picture) {
                      // Dividing by 2.0 keeps half pixels: a 15 px glyph in a width of 24 starts
                      // at 4.5.
                      const QRectF area((width() - _glyphSize) / 2.0, (height() - _glyphSize) / 2.0, _glyphSize,
                                        _glyphSize);
                      MaterialIcons::draw(picture, area, _codepoint, color);
                  });
}

} // namespace korvell
