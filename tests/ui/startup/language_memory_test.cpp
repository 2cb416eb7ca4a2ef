/*
 * Checks that the interface language is taken from the system on a first start and from the
 * settings afterwards. A restart is imitated in one process: endRun() empties the language held in
 * memory while the stored choice stays. One test calls LanguageMemory directly; the other builds
 * the whole application twice and reads its write button.
 */
#include "core/localization/app_localizations.h"
#include "core/models/locale_setting.h"
#include "ui/home/command_bar.h"
#include "ui/home/my_home_page.h"
#include "ui/localization/qt_translations.h"
#include "ui/shell/language_memory.h"
#include "ui/shell/voxtrel_app.h"
#include "ui/widgets/click_button.h"

#include <QApplication>
#include <QSettings>

#include <gtest/gtest.h>

namespace korvell {
namespace {

class LanguageMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { endRun(); }
    // Language, texts and Qt's own translations are shared by the process, so all three are put
    // back for the tests that follow.
    void TearDown() override
    {
        LocaleSetting::clear();
        AppLocalizations::setActive(AppLocalizations::Form::English);
        QtTranslations::apply(AppLocalizations::Form::English);
    }

    // What a restart forgets: everything but the settings.
    static void endRun()
    {
        LocaleSetting::instance().languageCode.clear();
        LocaleSetting::instance().countryCode.clear();
    }

    // Pending events run first so that a language change has reached the button. Without a home
    // page the result is empty, which fails the comparison instead of crashing.
    static QString writeText(VoxtrelApp& app)
    {
        QApplication::processEvents();
        auto* home = qobject_cast<MyHomePage*>(app.home());
        return home ? home->commandBar()->writeButton()->text() : QString();
    }
};

TEST_F(LanguageMemoryTest, TheSystemDecidesOnlyOnTheFirstStart)
{
    LanguageMemory::restore(QStringLiteral("zh"));
    EXPECT_EQ(LocaleSetting::instance().languageCode, "zh");
    EXPECT_EQ(LanguageMemory::remembered(), QStringLiteral("zh"));

    // The next start, on an English system: the first start's language stays.
    endRun();
    LanguageMemory::restore(QStringLiteral("en"));
    EXPECT_EQ(LocaleSetting::instance().languageCode, "zh");

    // A language the console does not offer resolves to English on a first start.
    QSettings().clear();
    // Both must be emptied for a first start: the stored choice above and the language in memory
    // here.
    endRun();
    LanguageMemory::restore(QStringLiteral("fr"));
    EXPECT_EQ(LocaleSetting::instance().languageCode, "en");
    EXPECT_EQ(LanguageMemory::remembered(), QStringLiteral("en"));
}

TEST_F(LanguageMemoryTest, TheChoiceIsRememberedAcrossRestarts)
{
    {
        // The inner scope ends the first run by destroying the application before the second is
        // built.
        VoxtrelApp app;
        EXPECT_EQ(writeText(app), QStringLiteral("WRITE"));
        LocaleSetting::setChinese();
        EXPECT_EQ(writeText(app), QStringLiteral("写入DSP"));
        EXPECT_TRUE(QtTranslations::chineseInstalled());
    }
    EXPECT_EQ(LanguageMemory::remembered(), QStringLiteral("zh"));

    endRun();
    // Without this, Chinese would still be active from the first run, and the check below would
    // pass even if nothing had been restored.
    AppLocalizations::setActive(AppLocalizations::Form::English);
    {
        VoxtrelApp app;
        EXPECT_TRUE(AppLocalizations::isChinese());
        EXPECT_EQ(writeText(app), QStringLiteral("写入DSP"));
        LocaleSetting::setEnglish();
        EXPECT_EQ(writeText(app), QStringLiteral("WRITE"));
        EXPECT_FALSE(QtTranslations::chineseInstalled());
    }
    EXPECT_EQ(LanguageMemory::remembered(), QStringLiteral("en"));
}

} // namespace
} // namespace korvell
