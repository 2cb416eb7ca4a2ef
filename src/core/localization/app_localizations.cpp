/*
 * Maps a language code to one of the two text forms. The support check and loading normalise the
 * code the same way, so resolve, which checks first, never reaches the throw in load.
 */
#include "core/localization/app_localizations.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace korvell {

namespace {

// The standard replacements of deprecated language codes.
constexpr std::array<std::pair<const char*, const char*>, 9> kDeprecatedCodes{{
    {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"},
    {"aam", "aas"}, {"adp", "dz"}, {"aue", "ktz"}, {"tl", "fil"},
}};

std::string canonical(std::string code)
{
    // tolower is undefined for negative values other than EOF, which a plain char may hold for
    // non-ASCII bytes.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [from, to] : kDeprecatedCodes)
        if (code == from)
            return to;
    return code;
}

} // namespace

bool AppLocalizations::isSupported(const std::string& languageCode)
{
    const std::string code = canonical(languageCode);
    return code == "en" || code == "zh";
}

AppLocalizations::Form AppLocalizations::load(const Locale& locale)
{
    const std::string code = canonical(locale.languageCode);
    if (code == "en")
        return Form::English;
    if (code == "zh")
        return Form::Chinese;
    // The message keeps the caller's spelling, not the canonical code: "IW" with country "IL"
    // reads "IW_IL".
    std::string name = locale.languageCode;
    if (!locale.countryCode.empty())
        name += "_" + locale.countryCode;
    throw std::invalid_argument("AppLocalizations.delegate failed to load unsupported locale \"" + name + "\"");
}

AppLocalizations::Form AppLocalizations::resolve(const std::optional<Locale>& chosen,
                                                 const std::string& systemLanguageCode)
{
    if (chosen && isSupported(chosen->languageCode))
        return load(*chosen);
    // A chosen but unsupported locale skips the system language: "fr" chosen on a "zh" system
    // gives English.
    if (!chosen && isSupported(systemLanguageCode))
        return load(Locale{systemLanguageCode, ""});
    return Form::English;
}

} // namespace korvell
