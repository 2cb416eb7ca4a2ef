#include "ui/widgets/frequency_box.h"

#include "ui/widgets/entry_field.h"

namespace korvell {

FrequencyBox::FrequencyBox(QWidget* parent) : IntegerEntryBox({20.0, 20000.0, 1.0, 0}, parent)
{
    field()->setInputFilter([](const QString& text, int& cursor) { return acceptDigits(text, cursor, false); });
    field()->setPlaceholderText(QStringLiteral("20"));
    field()->setFixedSize(34, 16);
    buildField(UnitPlacement::Below, QStringLiteral("Hz"), false, 10);
    // The longest value of the range sets the one size of the row.
    field()->setWidestText(QStringLiteral("20000"));
}

} // namespace korvell
