#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// A crossover cut-off frequency on the EQ page: 20 ... 20000 Hz, digits only,
// "Hz" inside the 90 x 30 field. A number above 20000 is taken as 20000.
class FilterBox : public IntegerEntryBox {
    Q_OBJECT

public:
    explicit FilterBox(QWidget* parent = nullptr);
};

} // namespace korvell
