#pragma once

#include "ui/widgets/pill_button.h"

namespace korvell {

// A text in the look of a button: the pill shape on the disabled colour with
// white text. It has no action and cannot be pressed.
class LabelButton : public PillButton {
    Q_OBJECT

public:
    explicit LabelButton(const QString& text, QWidget* parent = nullptr);

    QColor backgroundColor() const override { return disabledColor(); }
    QColor textColor() const override { return Qt::white; }
};

} // namespace korvell
