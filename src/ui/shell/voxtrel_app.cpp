/*
 * Sets up the root widget: the shared models first, then the remembered language, then the home
 * page. From then on a change in LocaleSetting stores the language and calls rebuild, which
 * switches the translations and replaces the page.
 */
#include "ui/shell/voxtrel_app.h"

#include "core/localization/app_localizations.h"
#include "core/models/bass.h"
#include "core/models/bluetooth.h"
#include "core/models/cross_over.h"
#include "core/models/delay.h"
#include "core/models/device.h"
#include "core/models/effect.h"
#include "core/models/equalizer.h"
#include "core/models/frequency_mix.h"
#include "core/models/locale_setting.h"
#include "core/models/mix.h"
#include "core/models/mute.h"
#include "core/models/noise.h"
#include "core/models/phase.h"
#include "core/models/source.h"
#include "core/models/volume.h"
#include "ui/home/my_home_page.h"
#include "ui/localization/qt_translations.h"
#include "ui/shell/language_memory.h"

#include <QLocale>
#include <QVBoxLayout>

namespace korvell {

namespace {
// Creates the fifteen notifiers in their order, outermost first.
void createNotifiers()
{
    LocaleSetting::instance();
    Bluetooth::instance();
    Device::instance();
    Source::instance();
    Effect::instance();
    Volume::instance();
    Bass::instance();
    Mix::instance();
    Delay::instance();
    Phase::instance();
    Mute::instance();
    CrossOver::instance();
    Equalizer::instance();
    Noise::instance();
    FrequencyMix::instance();
}
} // namespace

VoxtrelApp::VoxtrelApp(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QString::fromLatin1(kTitle));
    createNotifiers();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Restored before the listener is added, so this does not trigger a remember and an extra
    // rebuild; the first page comes from the explicit call below.
    LanguageMemory::restore(systemLanguage());
    _localeListener = LocaleSetting::instance().addListener([this] {
        LanguageMemory::remember();
        rebuild();
    });
    rebuild();
}

QString VoxtrelApp::systemLanguage()
{
    // "zh_CN" gives "zh"; a name without an underscore is returned whole.
    return QLocale::system().name().section(QLatin1Char('_'), 0, 0);
}

void VoxtrelApp::rebuild()
{
    // The translations must be active before the new page is constructed, or it would pick up its
    // texts in the old language.
    AppLocalizations::setActive(
        AppLocalizations::resolve(LocaleSetting::instance().locale(), systemLanguage().toStdString()));
    QtTranslations::apply(AppLocalizations::active());

    if (_home) {
        layout()->removeWidget(_home);
        _home->hide();
        // Deleted only once control is back in the event loop, since the language change may have
        // come from a widget inside this page.
        _home->deleteLater();
    }
    _home = new MyHomePage(QString::fromLatin1(kTitle), this);
    layout()->addWidget(_home);
}

} // namespace korvell
