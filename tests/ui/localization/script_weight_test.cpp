/*
 * Checks that font weights follow the interface language. English keeps the weight asked for; in
 * Chinese, Bold and DemiBold become Normal, while Medium and Light pass unchanged. The rule is
 * tested directly and then through the labels of a real command bar.
 */
#include "core/localization/app_localizations.h"
#include "ui/home/command_bar.h"
#include "ui/localization/script_weight.h"

#include <QLabel>

#include <algorithm>

#include <gtest/gtest.h>

namespace korvell {
namespace {

class ScriptWeightTest : public ::testing::Test {
protected:
    void TearDown() override { AppLocalizations::setActive(AppLocalizations::Form::English); }
};

TEST_F(ScriptWeightTest, ChineseIsNeverDrawnInTheBoldFace)
{
    struct Case {
        AppLocalizations::Form form;
        QFont::Weight latin;
        QFont::Weight drawn;
    };
    const Case cases[] = {
        {AppLocalizations::Form::English, QFont::Bold, QFont::Bold},
        {AppLocalizations::Form::English, QFont::DemiBold, QFont::DemiBold},
        {AppLocalizations::Form::Chinese, QFont::Bold, QFont::Normal},
        {AppLocalizations::Form::Chinese, QFont::DemiBold, QFont::Normal},
        {AppLocalizations::Form::Chinese, QFont::Medium, QFont::Medium},
        {AppLocalizations::Form::Chinese, QFont::Light, QFont::Light},
    };
    for (const Case& c : cases) {
        AppLocalizations::setActive(c.form);
        EXPECT_EQ(ScriptWeight::forLatin(c.latin), c.drawn) << int(c.form) << " " << int(c.latin);
    }
}

TEST_F(ScriptWeightTest, TheCommandBarsLabelsFollowTheLanguage)
{
    // Builds a new bar on each call, so its labels are made under the language set just before.
    // Without labels the result would be 0, which the English check rules out by asking for more
    // than Medium.
    const auto heaviest = [] {
        CommandBar bar;
        int weight = 0;
        for (const QLabel* label : bar.findChildren<QLabel*>())
            weight = std::max(weight, int(label->font().weight()));
        return weight;
    };
    AppLocalizations::setActive(AppLocalizations::Form::English);
    EXPECT_GT(heaviest(), int(QFont::Medium));
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    EXPECT_LE(heaviest(), int(QFont::Medium));
}

} // namespace
} // namespace korvell
