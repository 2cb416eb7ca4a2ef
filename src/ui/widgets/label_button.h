#pragma once

#include "ui/widgets/pill_button.h"

namespace korvell {

// A text in a row of buttons that has no action and cannot be pressed, so it
// looks like a label: the row's shape is kept, but only as a faint tint,
// with light text and the ordinary pointer.
class LabelButton : public PillButton {
    Q_OBJECT

public:
    explicit LabelButton(const QString& text, QWidget* parent = nullptr);

    QColor backgroundColor() const override { return QColor(255, 255, 255, 10); }
    QColor textColor() const override { return QColor(0xD6, 0xD8, 0xDE); }
};

} // namespace korvell
