#include "ui/widgets/gain_box.h"

#include "ui/widgets/entry_field.h"

namespace korvell {

GainBox::GainBox(QWidget* parent) : NumericEntryBox({-30.0, 10.0, 0.25, 2}, parent)
{
    field()->setInputFilter(&NumericEntryBox::acceptSignedDecimal);
    field()->setFixedSize(34, 16);
    buildField(UnitPlacement::Below, QStringLiteral("dB"), false, 11);
    // The longest value of the range sets the one size of the row.
    field()->setWidestText(QStringLiteral("-30.00"));
}

} // namespace korvell
