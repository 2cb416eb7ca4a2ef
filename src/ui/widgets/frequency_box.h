#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// A band's frequency on the EQ page: 20 ... 20000 Hz, whole hertz, digits only,
// the label "Hz" under the 34 x 16 field.
class FrequencyBox : public IntegerEntryBox {
    Q_OBJECT

public:
    explicit FrequencyBox(QWidget* parent = nullptr);
};

} // namespace korvell
