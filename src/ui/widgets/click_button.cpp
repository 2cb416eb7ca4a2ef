#include "ui/widgets/click_button.h"

namespace korvell {

ClickButton::ClickButton(const QString& text, QWidget* parent) : PillButton(text, parent)
{
    setEnabled(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (auto onPressed = _onPressed)
            onPressed();
    });
}

void ClickButton::setOnPressed(std::function<void()> onPressed)
{
    _onPressed = std::move(onPressed);
    setEnabled(static_cast<bool>(_onPressed));
    update();
}

QColor ClickButton::backgroundColor() const { return hasAction() ? commandColor() : disabledColor(); }

QColor ClickButton::textColor() const { return hasAction() ? QColor(Qt::white) : QColor(Qt::gray); }

} // namespace korvell
