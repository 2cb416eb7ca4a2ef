#include "ui/shell/language_memory.h"

#include "core/localization/app_localizations.h"
#include "core/models/locale_setting.h"

#include <QSettings>

namespace korvell {

namespace {
const QString kEnglish = QStringLiteral("en");
const QString kChinese = QStringLiteral("zh");

// Sets the choice without notifying: the screens are not built yet.
void choose(const QString& code)
{
    LocaleSetting& setting = LocaleSetting::instance();
    setting.languageCode = code == kChinese ? "zh" : "en";
    setting.countryCode = code == kChinese ? "CN" : "US";
}
} // namespace

void LanguageMemory::restore(const QString& systemLanguage)
{
    if (LocaleSetting::instance().locale())
        return;
    const QString stored = remembered();
    if (stored == kEnglish || stored == kChinese) {
        choose(stored);
        return;
    }
    // First start (or a value no version of the console wrote): the system decides once.
    const AppLocalizations::Form form = AppLocalizations::resolve(std::nullopt, systemLanguage.toStdString());
    const QString resolved = form == AppLocalizations::Form::Chinese ? kChinese : kEnglish;
    choose(resolved);
    QSettings().setValue(QLatin1String(kKey), resolved);
}

void LanguageMemory::remember()
{
    QSettings settings;
    const auto locale = LocaleSetting::instance().locale();
    if (!locale) {
        settings.remove(QLatin1String(kKey));
        return;
    }
    settings.setValue(QLatin1String(kKey), locale->languageCode == "zh" ? kChinese : kEnglish);
}

QString LanguageMemory::remembered()
{
    return QSettings().value(QLatin1String(kKey)).toString();
}

} // namespace korvell
