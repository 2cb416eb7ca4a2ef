#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// A band's Q on the EQ page: 0.1 ... 10, one decimal shown, digits and points,
// the label "Q" under the 34 x 16 field. A commit clamps without rounding and
// reports the unrounded value when it differs from the value in tenths.
class QValueBox : public NumericEntryBox {
    Q_OBJECT

public:
    explicit QValueBox(QWidget* parent = nullptr);

protected:
    double alignValue(double x) const override { return clampValue(x); }
};

} // namespace korvell
