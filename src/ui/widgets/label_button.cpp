/*
 * Disables the inherited pill button so it neither presses nor takes focus.
 */
#include "ui/widgets/label_button.h"

namespace korvell {

LabelButton::LabelButton(const QString& text, QWidget* parent) : PillButton(text, parent)
{
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

} // namespace korvell
