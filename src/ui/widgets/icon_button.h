#pragma once

#include "ui/home/scheduled_timer.h"
#include "ui/widgets/widget_picture.h"

#include <QAbstractButton>

#include <chrono>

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
    // A repeating button acts at the press, again after kRepeatDelay while it is
    // held, then every kRepeatInterval until it is released (the step buttons).
    static constexpr std::chrono::milliseconds kRepeatDelay{400};
    static constexpr std::chrono::milliseconds kRepeatInterval{80};
    void setRepeating(bool repeating);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t _codepoint;
    int _glyphSize;
    QColor _color;
    std::function<void()> _onPressed;
    bool _repeating = false;
    ScheduledTimer _repeat;
    struct PictureKey {
        char16_t glyph = 0;
        QRgb color = 0;
        int glyphSize = 0;
        bool enabled = false;
        bool down = false;
        bool operator==(const PictureKey&) const = default;
    };
    WidgetPicture<PictureKey> _picture;

    void _repeatWhileHeld(std::chrono::milliseconds after);
};

} // namespace korvell
