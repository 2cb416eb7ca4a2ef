/*
 * Ties the enabled state, the cursor and the colours to whether an action is stored, with
 * setOnPressed as the switch.
 */
#include "ui/widgets/click_button.h"

namespace korvell {

ClickButton::ClickButton(const QString& text, QWidget* parent) : PillButton(text, parent)
{
    setEnabled(false);
    setCursor(Qt::ArrowCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Runs a copy, because the action may take itself away through setOnPressed.
        if (auto onPressed = _onPressed)
            onPressed();
    });
}

void ClickButton::setOnPressed(std::function<void()> onPressed)
{
    _onPressed = std::move(onPressed);
    setEnabled(static_cast<bool>(_onPressed));
    // The hand promises an action; a command without one shows the ordinary pointer.
    setCursor(_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// Follows the action, not isEnabled().
QColor ClickButton::backgroundColor() const { return hasAction() ? commandColor() : disabledColor(); }

QColor ClickButton::textColor() const { return hasAction() ? QColor(Qt::white) : QColor(Qt::gray); }

} // namespace korvell
