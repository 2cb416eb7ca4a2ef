#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// A band's gain on the EQ page: -30 ... +10 dB in steps of 0.25, two decimals,
// the label "dB" under the 34 x 16 field.
class GainBox : public NumericEntryBox {
    Q_OBJECT

public:
    explicit GainBox(QWidget* parent = nullptr);
};

} // namespace korvell
