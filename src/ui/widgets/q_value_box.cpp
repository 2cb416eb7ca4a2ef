#include "ui/widgets/q_value_box.h"

#include "ui/widgets/entry_field.h"

namespace korvell {

QValueBox::QValueBox(QWidget* parent) : NumericEntryBox({0.1, 10.0, 0.1, 1}, parent)
{
    setCompareScale(10.0);
    field()->setInputFilter([](const QString& text, int& cursor) { return acceptDigits(text, cursor, true); });
    field()->setFixedSize(34, 16);
    buildField(UnitPlacement::Below, QStringLiteral("Q"), false, 11);
    // The longest value of the range sets the one size of the row.
    field()->setWidestText(QStringLiteral("10.0"));
    setHintUnit(QString()); // "0.1 … 10" reads better than with a "Q" after it
}

} // namespace korvell
