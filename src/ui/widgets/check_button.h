#pragma once

#include "ui/widgets/pill_button.h"

#include <functional>

namespace korvell {

// A two-state push button (tab selectors, phase toggles, reserve buttons).
// Amber with black text when checked, dark with white text when not, the
// disabled colour when not enabled (text still black when checked). Pressing
// calls onChanged(!isChecked()); the owner decides and calls setChecked. Use
// setEnabled for `enabled` and setRadii for the corners (30/0, 0/0, 0/30 make a
// segmented row, 30/30 a pill).
class CheckButton : public PillButton {
    Q_OBJECT

public:
    explicit CheckButton(const QString& text, QWidget* parent = nullptr);

    void setOnChanged(std::function<void(bool)> onChanged) { _onChanged = std::move(onChanged); }

    QColor backgroundColor() const override;
    QColor textColor() const override;

private:
    std::function<void(bool)> _onChanged;
};

} // namespace korvell
