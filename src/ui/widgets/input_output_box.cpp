/*
 * Sets up a signed entry with step 1.
 */
#include "ui/widgets/input_output_box.h"

#include "ui/widgets/entry_field.h"

namespace korvell {

InputOutputBox::InputOutputBox(double min, double max, const QString& unit, QWidget* parent)
    : NumericEntryBox({min, max, 1.0, 0}, parent)
{
    // A decimal point can be typed; alignValue rounds 12.5 to 13 if the range allows.
    field()->setInputFilter(&NumericEntryBox::acceptSignedDecimal);
    buildField(UnitPlacement::Inside, unit, false, 18);
    setMinimumHeight(34);
}

} // namespace korvell
