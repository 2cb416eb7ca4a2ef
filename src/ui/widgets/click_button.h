#pragma once

#include "ui/widgets/pill_button.h"

#include <functional>

namespace korvell {

// A command pill. With an action it is dark with white text and pressing runs
// the action; without one (setOnPressed(nullptr), the initial state) it shows
// grey text on the disabled colour and cannot be pressed. Screens disable a
// command by taking its action away.
class ClickButton : public PillButton {
    Q_OBJECT

public:
    explicit ClickButton(const QString& text, QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    bool hasAction() const { return static_cast<bool>(_onPressed); }

    QColor backgroundColor() const override;
    QColor textColor() const override;

private:
    std::function<void()> _onPressed;
};

} // namespace korvell
