#pragma once

#include <QString>

namespace korvell {

// The interface language across runs, kept in the application's settings
// (QSettings, key "language": "en" or "zh"). The system language decides only
// on the very first start; from then on the language shown is the one last
// chosen (or first resolved). LocaleSetting holds it while the program runs.
class LanguageMemory {
public:
    static constexpr char kKey[] = "language";

    LanguageMemory() = delete;

    // At start-up, before the first screen is built: a language already
    // chosen in this run stands; otherwise the remembered one is applied, or,
    // on the first start, systemLanguage ("zh", "en", ...) resolved against the
    // supported languages, which is remembered from then on. Nobody is notified.
    static void restore(const QString& systemLanguage);
    // After a change of LocaleSetting: keeps the chosen language, or forgets it
    // when the choice was cleared.
    static void remember();
    // The remembered language code, empty when none is.
    static QString remembered();
};

} // namespace korvell
