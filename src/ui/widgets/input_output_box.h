#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// The whole-number box of the input/output page (noise-gate time and threshold,
// master volume): range and unit given by the page, step 1, no decimals.
class InputOutputBox : public NumericEntryBox {
    Q_OBJECT

public:
    InputOutputBox(double min, double max, const QString& unit, QWidget* parent = nullptr);
};

} // namespace korvell
