/*
 * Checks that a failed preset operation is described in the language the interface is set to.
 * PresetErrorText::describe() builds the sentence from the result's problem, path and system error
 * number, and the tests compare it in English and in Chinese. One test takes its failure from a
 * real read of a missing file, and the last one covers the texts that come from Qt itself. The
 * active language is shared by the whole process, so it is put back after each test.
 */
#include "core/localization/app_localizations.h"
#include "core/preset/preset_file.h"
#include "ui/localization/preset_error_text.h"
#include "ui/localization/qt_translations.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace korvell {
namespace {

using Problem = PresetResult::Problem;

class PresetErrorTextTest : public ::testing::Test {
protected:
    void TearDown() override { AppLocalizations::setActive(AppLocalizations::Form::English); }

    // Sets the language before describing, since describe() takes no language of its own and uses
    // the active one. The setting stays in force after the call.
    static QString in(AppLocalizations::Form form, const PresetResult& result)
    {
        AppLocalizations::setActive(form);
        return PresetErrorText::describe(result);
    }
};

// Latin letters left once the file name and the magic word are taken out.
bool hasLatinLetters(QString text, const QString& path)
{
    // Both are legitimately Latin inside a Chinese sentence; any letter that remains would be
    // untranslated text.
    text.remove(path).remove(QStringLiteral("TUNER"));
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

TEST_F(PresetErrorTextTest, EveryProblemInBothLanguages)
{
    const std::string path = "/home/ann/door-setup.tuner";
    // The error number decides the ending: ENOENT and EACCES get words, 0 gives no reason at all,
    // and 9999, which has no text, appears as the bare number. For a file cut short, English keeps
    // the detail about mode block 3 while Chinese has one general sentence.
    const struct {
        PresetResult result;
        const char* english;
        const char* chinese;
    } cases[] = {
        {PresetResult::failure(Problem::CannotOpen, "cannot open ...", path, ENOENT),
         "cannot open \"/home/ann/door-setup.tuner\": No such file or directory",
         "无法打开“/home/ann/door-setup.tuner”：文件或文件夹不存在"},
        {PresetResult::failure(Problem::CannotWrite, "cannot write ...", path, EACCES),
         "cannot write \"/home/ann/door-setup.tuner\": Permission denied",
         "无法写入“/home/ann/door-setup.tuner”：没有访问权限"},
        {PresetResult::failure(Problem::CannotRead, "cannot read ...", path, 0),
         "cannot read \"/home/ann/door-setup.tuner\"", "无法读取“/home/ann/door-setup.tuner”"},
        {PresetResult::failure(Problem::CannotWrite, "cannot write ...", path, 9999),
         "cannot write \"/home/ann/door-setup.tuner\": system error 9999",
         "无法写入“/home/ann/door-setup.tuner”：系统错误 9999"},
        {PresetResult::failure(Problem::IsFolder, "cannot read ...", path),
         "cannot read \"/home/ann/door-setup.tuner\": it is a folder",
         "无法读取“/home/ann/door-setup.tuner”：这是一个文件夹"},
        {PresetResult::failure(Problem::NotAPreset, "not a preset file: it does not start with \"TUNER\""),
         "not a preset file: it does not start with \"TUNER\"", "这不是预设文件（预设文件以“TUNER”开头）"},
        {PresetResult::failure(Problem::CutShort, "the file is cut short: it ends inside mode block 3"),
         "the file is cut short: it ends inside mode block 3", "文件不完整：在预设的内容结束之前就结束了"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(in(AppLocalizations::Form::English, c.result), QString::fromUtf8(c.english));
        const QString chinese = in(AppLocalizations::Form::Chinese, c.result);
        EXPECT_EQ(chinese, QString::fromUtf8(c.chinese));
        EXPECT_FALSE(hasLatinLetters(chinese, QString::fromStdString(path))) << chinese.toStdString();
    }
    // A success has nothing to describe and must give an empty text.
    EXPECT_TRUE(in(AppLocalizations::Form::Chinese, PresetResult::success()).isEmpty());
}

TEST_F(PresetErrorTextTest, AMissingFileIsDescribedFromItsErrorNumber)
{
    QTemporaryDir folder;
    // The temporary folder is new and empty, so the file is certain to be missing.
    const std::filesystem::path missing = (folder.path() + QStringLiteral("/missing.tuner")).toStdString();
    Bytes bytes;
    const PresetResult result = PresetFile::read(missing, bytes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.problem, Problem::CannotOpen);
    EXPECT_EQ(result.systemError, ENOENT);
    EXPECT_EQ(result.path, missing.string());
    // Only the ending is compared, because the folder's name differs from run to run.
    EXPECT_TRUE(in(AppLocalizations::Form::Chinese, result).endsWith(QStringLiteral("：文件或文件夹不存在")));
}

TEST_F(PresetErrorTextTest, QtsOwnTextsFollowTheLanguage)
{
    // Needs Qt's Chinese catalogue on the machine; without it the test stops here.
    ASSERT_TRUE(QtTranslations::apply(AppLocalizations::Form::Chinese))
        << "Qt's Chinese catalogue (qt6-translations-l10n) is missing";
    EXPECT_TRUE(QtTranslations::chineseInstalled());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    // Also cleans up: TearDown resets the interface language but not Qt's translations.
    EXPECT_TRUE(QtTranslations::apply(AppLocalizations::Form::English));
    EXPECT_FALSE(QtTranslations::chineseInstalled());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace
} // namespace korvell
