/*
 * Configures the inherited integer entry for whole hertz.
 */
#include "ui/widgets/filter_box.h"

#include "ui/widgets/entry_field.h"

namespace korvell {

FilterBox::FilterBox(QWidget* parent) : IntegerEntryBox({20.0, 20000.0, 1.0, 0}, parent)
{
    field()->setInputFilter([](const QString& text, int& cursor) { return acceptDigits(text, cursor, false); });
    field()->setPlaceholderText(QStringLiteral("20"));
    // Set before buildField, which gives the box a fixed size policy when the field's minimum and
    // maximum sizes match.
    field()->setFixedSize(90, 30);
    buildField(UnitPlacement::Inside, QStringLiteral("Hz"), false, 14);
}

} // namespace korvell
