#include "ui/widgets/output_volume_box.h"

#include "ui/widgets/entry_field.h"

namespace korvell {

OutputVolumeBox::OutputVolumeBox(QWidget* parent) : NumericEntryBox({-20.0, 20.0, 0.25, 2}, parent)
{
    field()->setInputFilter(&NumericEntryBox::acceptSignedDecimal);
    buildField(UnitPlacement::Inside, QStringLiteral("dB"), false, 16);
    // The longest value of the range sets the one size of the row.
    field()->setWidestText(QStringLiteral("-20.00"));
    setMinimumSize(70, 30);
    // It fills whatever space its page gives it.
    field()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

} // namespace korvell
