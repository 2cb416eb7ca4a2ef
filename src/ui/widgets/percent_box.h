#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// The route percentage of the routing and mixing fragments: 0 ... 100, digits
// only (an edit that would read above 100 is refused), right-aligned, a "%"
// label after the 38 x 18 field and 15 x 15 minus and plus buttons around it.
// Every commit reports, changed or not; Enter reports the typed number and then
// lets go of the focus, whose commit reports it once more.
class PercentBox : public IntegerEntryBox {
    Q_OBJECT

public:
    explicit PercentBox(QWidget* parent = nullptr);

protected:
    void commit() override;
    void submit() override;
};

} // namespace korvell
