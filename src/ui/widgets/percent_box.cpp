#include "ui/widgets/percent_box.h"

#include "ui/widgets/entry_field.h"

namespace korvell {

PercentBox::PercentBox(QWidget* parent) : IntegerEntryBox({0.0, 100.0, 1.0, 0}, parent)
{
    field()->setInputFilter([](const QString& text, int& cursor) -> std::optional<QString> {
        std::optional<QString> kept = keepDigits(text, cursor, false);
        if (kept->isEmpty())
            return kept;
        const std::optional<long long> number = parseInteger(*kept);
        if (!number || *number > 100)
            return std::nullopt;
        return kept;
    });
    field()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field()->setFixedSize(38, 18);
    buildField(UnitPlacement::Right, QStringLiteral("%"), true, 12, 12);
}

void PercentBox::commit()
{
    const std::optional<long long> typed = readInteger();
    if (!typed) {
        showValue();
        return;
    }
    report(clampValue(double(*typed)));
}

void PercentBox::submit()
{
    if (const std::optional<long long> typed = readInteger())
        report(clampValue(double(*typed)));
    field()->clearFocus();
}

} // namespace korvell
