#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// A crossover cut-off frequency on the EQ page: 20 ... 20000 Hz, digits only,
// "Hz" inside the 90 x 30 field. An edit that would read above 20000 is refused.
class FilterBox : public IntegerEntryBox {
    Q_OBJECT

public:
    explicit FilterBox(QWidget* parent = nullptr);
};

} // namespace korvell
