/*
 * Lowers any weight above medium to normal while Chinese is active; medium itself passes
 * unchanged.
 */
#include "ui/localization/script_weight.h"

#include "core/localization/app_localizations.h"

namespace korvell {

QFont::Weight ScriptWeight::forLatin(QFont::Weight latinWeight)
{
    if (AppLocalizations::isChinese() && latinWeight > QFont::Medium)
        return QFont::Normal;
    return latinWeight;
}

} // namespace korvell
