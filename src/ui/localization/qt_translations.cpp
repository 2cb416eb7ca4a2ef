/*
 * Installs Qt's own Chinese catalogue for the Chinese form and removes it for other forms.
 * _chinese is set only while a translator is installed, so repeated calls change nothing.
 */
#include "ui/localization/qt_translations.h"

#include "core/util/console.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace korvell {

bool QtTranslations::apply(AppLocalizations::Form form)
{
    if (form != AppLocalizations::Form::Chinese) {
        if (_chinese) {
            // The translator is taken out of the application before it is deleted.
            QCoreApplication::removeTranslator(_chinese);
            delete _chinese;
            _chinese = nullptr;
        }
        return true;
    }
    if (_chinese)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt_zh_CN" gathers the catalogues of every Qt module.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        consoleLine("Qt's Chinese translations were not found; Qt's own dialogs stay in English");
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Remembered only after a successful load, so a failed attempt is made again on the next call.
    _chinese = translator;
    return true;
}

} // namespace korvell
