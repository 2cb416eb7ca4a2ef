#pragma once

#include <QWidget>

namespace korvell {

// One Material icon glyph in a fixed square (the connection status of the
// header bar).
class StatusIcon : public QWidget {
    Q_OBJECT

public:
    explicit StatusIcon(int size, QWidget* parent = nullptr);

    void setGlyph(char16_t codepoint, const QColor& color);
    char16_t glyph() const { return _codepoint; }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t _codepoint = 0;
    QColor _color;
};

} // namespace korvell
