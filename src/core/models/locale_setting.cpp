/*
 * Keeps the chosen interface language as two codes on the shared instance; each setter writes both
 * before it notifies.
 */
#include "core/models/locale_setting.h"

namespace korvell {

std::optional<Locale> LocaleSetting::locale() const
{
    // The language code decides alone: a country code without it is ignored.
    if (languageCode.empty())
        return std::nullopt;
    return Locale{languageCode, countryCode};
}

void LocaleSetting::setEnglish()
{
    instance().languageCode = "en";
    instance().countryCode = "US";
    notify();
}

void LocaleSetting::setChinese()
{
    instance().languageCode = "zh";
    instance().countryCode = "CN";
    notify();
}

void LocaleSetting::clear()
{
    instance().languageCode.clear();
    instance().countryCode.clear();
    notify();
}

} // namespace korvell
