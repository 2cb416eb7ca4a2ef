#pragma once

#include "core/localization/app_localizations.h"

class QTranslator;

namespace korvell {

// Qt's own texts (file dialogs, standard buttons, context menus) in the
// interface's language: Qt's Chinese catalogue (Debian's Qt translation
// package) is installed while Chinese is active and removed for English.
class QtTranslations {
public:
    QtTranslations() = delete;

    // True when Qt's texts are in form's language afterwards (English always;
    // Chinese when the catalogue was found).
    static bool apply(AppLocalizations::Form form);
    static bool chineseInstalled() { return _chinese != nullptr; }

private:
    static inline QTranslator* _chinese = nullptr;
};

} // namespace korvell
