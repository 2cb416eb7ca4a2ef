#include "ui/widgets/filter_box.h"

#include "ui/widgets/entry_field.h"

namespace korvell {

FilterBox::FilterBox(QWidget* parent) : IntegerEntryBox({20.0, 20000.0, 1.0, 0}, parent)
{
    field()->setInputFilter([](const QString& text, int& cursor) -> std::optional<QString> {
        std::optional<QString> kept = keepDigits(text, cursor, false);
        if (kept->isEmpty())
            return kept;
        const std::optional<long long> number = parseInteger(*kept);
        if (!number || *number > 20000)
            return std::nullopt;
        return kept;
    });
    field()->setPlaceholderText(QStringLiteral("20"));
    field()->setFixedSize(90, 30);
    buildField(UnitPlacement::Inside, QStringLiteral("Hz"), false, 14);
}

} // namespace korvell
