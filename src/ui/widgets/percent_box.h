#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// The route percentage of the routing and mixing fragments: 0 ... 100, digits
// only (a number above 100 is taken as 100, with the range shown), right-aligned,
// a "%" label after the 38 x 18 field and 15 x 15 minus and plus buttons around
// it. Enter normalises the text and lets go of the focus, which commits.
class PercentBox : public IntegerEntryBox {
    Q_OBJECT

public:
    explicit PercentBox(QWidget* parent = nullptr);

protected:
    void submit() override;
};

} // namespace korvell
