/*
 * Builds save names from a subject and today's local date, turning characters that file names
 * refuse into dashes.
 */
#include "ui/home/suggested_file_name.h"

#include "core/session/parameter_view.h"
#include "core/util/local_clock.h"

namespace korvell {

namespace {
QString fileNameSafe(const QString& text)
{
    QString safe = text;
    for (QChar& c : safe)
        if (c.category() == QChar::Other_Control || QStringLiteral("<>:\"/\\|?*").contains(c))
            c = QLatin1Char('-');
    return safe.trimmed();
}
} // namespace

QString SuggestedFileName::forPreset()
{
    QString model = QString::fromStdString(ParameterView::model());
    // Nulls go before fileNameSafe, which would turn them into dashes; a model of nulls alone
    // would then not be empty and would miss the fallback.
    model.removeIf([](QChar c) { return c.isNull(); });
    model = fileNameSafe(model);
    if (model.isEmpty())
        model = QStringLiteral("KORVELL");
    return dated(QStringLiteral("%1 MODE %2").arg(model).arg(ParameterView::activeIndex() + 1));
}

QString SuggestedFileName::dated(const QString& subject)
{
    const LocalDateTime today = LocalClock::now();
    // Zero padding makes text order match date order for one subject.
    return fileNameSafe(QStringLiteral("%1 %2-%3-%4")
                            .arg(subject)
                            .arg(today.year, 4, 10, QLatin1Char('0'))
                            .arg(today.month, 2, 10, QLatin1Char('0'))
                            .arg(today.day, 2, 10, QLatin1Char('0')));
}

} // namespace korvell
