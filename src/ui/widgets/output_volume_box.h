#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// The output-volume box of the EQ page: -20 ... +20 dB in steps of 0.25, two
// decimals, "dB" inside the field. It fills the space its page gives it.
class OutputVolumeBox : public NumericEntryBox {
    Q_OBJECT

public:
    explicit OutputVolumeBox(QWidget* parent = nullptr);
};

} // namespace korvell
