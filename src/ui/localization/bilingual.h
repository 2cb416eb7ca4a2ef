#pragma once

#include "core/localization/app_localizations.h"

#include <QString>

namespace korvell {

// The text of a place of use in the active language: Chinese when the Chinese
// localisation is active, English otherwise. Both texts are UTF-8.
inline QString bilingual(const char* english, const char* chinese)
{
    return QString::fromUtf8(AppLocalizations::pick(english, chinese));
}

} // namespace korvell
