/*
 * Passes clicks to a callback and picks its colours from the enabled and checked states.
 */
#include "ui/widgets/check_button.h"

namespace korvell {

CheckButton::CheckButton(const QString& text, QWidget* parent) : PillButton(text, parent)
{
    setCheckable(true);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The copy keeps the running callback alive even if it calls setOnChanged.
        if (auto onChanged = _onChanged)
            onChanged(!isChecked());
    });
}

QColor CheckButton::backgroundColor() const
{
    if (!isEnabled())
        return disabledColor();
    return isChecked() ? selectedColor() : commandColor();
}

QColor CheckButton::textColor() const { return isChecked() ? QColor(Qt::black) : QColor(Qt::white); }

} // namespace korvell
