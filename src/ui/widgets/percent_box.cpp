#include "ui/widgets/percent_box.h"

#include "ui/widgets/entry_field.h"

namespace korvell {

PercentBox::PercentBox(QWidget* parent) : IntegerEntryBox({0.0, 100.0, 1.0, 0}, parent)
{
    field()->setInputFilter([](const QString& text, int& cursor) { return acceptDigits(text, cursor, false); });
    field()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field()->setFixedSize(38, 18);
    buildField(UnitPlacement::Right, QStringLiteral("%"), true, 12, 12);
}

void PercentBox::submit()
{
    // The routing panels are not walked with the keyboard: Enter lets go of the
    // field instead of moving on, and that focus loss commits once.
    const std::optional<double> changed = resolveTyped();
    showText(format(changed ? *changed : value()));
    field()->clearFocus();
}

} // namespace korvell
