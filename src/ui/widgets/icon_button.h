#pragma once

#include <QAbstractButton>

#include <functional>

namespace korvell {

// A borderless button showing one Material icon glyph. It takes no keyboard
// focus (the step buttons of the entry boxes, the slider's minus and plus and
// the window's close button are skipped by Tab). Pressing calls onPressed.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(char16_t codepoint, int glyphSize, const QColor& color, QWidget* parent = nullptr);

    void setGlyph(char16_t codepoint) { _codepoint = codepoint; update(); }
    char16_t glyph() const { return _codepoint; }
    void setColor(const QColor& color) { _color = color; update(); }
    QColor color() const { return _color; }
    void setOnPressed(std::function<void()> onPressed) { _onPressed = std::move(onPressed); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t _codepoint;
    int _glyphSize;
    QColor _color;
    std::function<void()> _onPressed;
};

} // namespace korvell
