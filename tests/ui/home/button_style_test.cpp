#include "ui/home/device_dialog.h"
#include "ui/home/verify_dialog.h"
#include "ui/home/write_mode_dialog.h"
#include "ui/pages/about/change_password_dialog.h"
#include "ui/pages/about/rename_dialog.h"
#include "ui/pages/about/restore_dialog.h"
#include "ui/pages/equalizer/reset_dialog.h"
#include "ui/pages/input_output/frequency_mix_dialog.h"
#include "ui/pages/input_output/slave_confirm_dialog.h"
#include "ui/pages/measurement/measurement_dialog.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"

#include "core/localization/app_localizations.h"

#include "home_fixture.h"

#include <QHash>

#include <QVBoxLayout>

namespace korvell {
namespace {

// Every command of every page and dialog the console can show, in the active
// language: the pressable pills (a LabelButton is a label in a row of buttons).
class ButtonStyleTest : public testing::UiHostFixture {
protected:
    void TearDown() override
    {
        AppLocalizations::setActive(AppLocalizations::Form::English);
        MeasurementLibrary::open(folder.filePath(QStringLiteral("unused")));
        UiHostFixture::TearDown();
    }

    QStringList commandTexts(AppLocalizations::Form form)
    {
        AppLocalizations::setActive(form);
        MeasurementLibrary::open(folder.filePath(QStringLiteral("library")));
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* home = new MyHomePage(QStringLiteral("KORVELL"), &host);
        layout->addWidget(home);
        for (int page = 0; page < MyHomePage::kPageCount; ++page)
            home->page(page);
        new DeviceDialog(&host);
        new VerifyDialog(&host);
        new WriteModeDialog(&host);
        new ChangePasswordDialog(&host);
        new RenameDialog(&host);
        new RestoreDialog(&host);
        new ResetDialog({QStringLiteral("Tweeter L")}, [] {}, &host);
        new FrequencyMixDialog(&host);
        new SlaveConfirmDialog(&host);
        new MeasurementDialog(&host);
        QStringList texts;
        for (PillButton* button : host.findChildren<PillButton*>())
            if (qobject_cast<ClickButton*>(button) || qobject_cast<CheckButton*>(button))
                texts.append(button->text());
        return texts;
    }
};

// One style for every command: upper case, like CANCEL, OK and SAVE.
TEST_F(ButtonStyleTest, EveryCommandIsWrittenInUpperCase)
{
    int checked = 0;
    for (const QString& text : commandTexts(AppLocalizations::Form::English)) {
        if (text.isEmpty())
            continue;
        ++checked;
        EXPECT_EQ(text, text.toUpper());
    }
    EXPECT_GT(checked, 40) << "the pages and dialogs were built";
}

// Two commands that differ in English differ in Chinese too (MEASURE is not
// MEASURED), so a Chinese installer can tell them apart.
TEST_F(ButtonStyleTest, CommandsThatDifferInEnglishDifferInChinese)
{
    const QStringList english = commandTexts(AppLocalizations::Form::English);
    const QStringList chinese = commandTexts(AppLocalizations::Form::Chinese);
    ASSERT_EQ(english.size(), chinese.size());
    QHash<QString, QString> meaning; // Chinese text → the English text it stands for
    for (qsizetype i = 0; i < english.size(); ++i) {
        if (english[i].isEmpty())
            continue;
        const auto known = meaning.constFind(chinese[i]);
        if (known == meaning.constEnd())
            meaning.insert(chinese[i], english[i]);
        else
            EXPECT_EQ(*known, english[i]) << "\"" << chinese[i].toStdString() << "\" names both";
    }
}

} // namespace
} // namespace korvell
