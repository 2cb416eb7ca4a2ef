#pragma once

#include "core/models/locale_setting.h"

#include <optional>
#include <string>

namespace korvell {

// The two localisation forms. They carry no texts: every text is written at its
// place of use in both languages, and the place of use asks which form is active.
class AppLocalizations {
public:
    enum class Form { English, Chinese };

    // True for "en" and "zh", after deprecated language codes are replaced by
    // their current ones ("iw" -> "he", "in" -> "id", ...).
    static bool isSupported(const std::string& languageCode);
    // The form for a supported language; any other language throws
    // std::invalid_argument "AppLocalizations.delegate failed to load unsupported locale "xx"".
    static Form load(const Locale& locale);
    // Resolution against the supported locales (English, then Chinese): the chosen
    // locale when there is one, else the system language, else English.
    static Form resolve(const std::optional<Locale>& chosen, const std::string& systemLanguageCode);

    // The active form of the application root.
    static Form active() { return _active; }
    static void setActive(Form form) { _active = form; }
    static bool isChinese() { return _active == Form::Chinese; }

    // The text of the active form: Chinese when the Chinese form is active,
    // English in every other case.
    static const char* pick(const char* english, const char* chinese) { return isChinese() ? chinese : english; }

private:
    static inline Form _active = Form::English;
};

} // namespace korvell
