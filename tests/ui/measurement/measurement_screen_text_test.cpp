/*
 * Feeds the measurement, target curve and filter list readers input they refuse, passes their
 * messages through MeasurementScreenText::translate and looks for English words left in the
 * result. One test works on texts in memory, one on paths that cannot be read as files, and the
 * last checks that a message is left alone when English is active. The active language is global
 * state, so the fixture sets it before a test and puts English back afterwards.
 */
#include "ui/pages/measurement/measurement_screen_text.h"

#include "core/localization/app_localizations.h"
#include "core/measurement/filter_list.h"
#include "core/measurement/measurement_parser.h"
#include "core/measurement/target_curve.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvell {
namespace {

// Chinese is set for each test and not once for the suite, so a test may switch the language
// itself, as EnglishStaysAsItIs does, without affecting the next one.
class ChineseTexts : public ::testing::Test {
protected:
    void SetUp() override { AppLocalizations::setActive(AppLocalizations::Form::Chinese); }
    void TearDown() override { AppLocalizations::setActive(AppLocalizations::Form::English); }

    // English words left in a text, apart from units, filter names and quoted input.
    static QStringList englishWords(QString text)
    {
        // Quoted parts go first because they repeat words from the input, which stay as the user
        // wrote them.
        text.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
        static const QStringList allowed = {QStringLiteral("Hz"), QStringLiteral("dB"), QStringLiteral("Fc"),
                                            QStringLiteral("Gain"), QStringLiteral("PK"), QStringLiteral("LSC"),
                                            QStringLiteral("NaN"), QStringLiteral("DSP"), QStringLiteral("raw"),
                                            QStringLiteral("CSV")};
        QStringList words;
        // A word is two letters or more, so a lone Q passes without being listed. The comparison
        // with the allowed names minds case: Hz is let through, hz would be reported.
        for (const auto& match : QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(text))
            if (!allowed.contains(match.captured()))
                words.append(match.captured());
        return words;
    }
};

// Every message the readers write, made by the readers themselves, reads in Chinese.
TEST_F(ChineseTexts, TheReadersMessagesAreTranslated)
{
    // Counts "message", "nobody" and "translated"; the single letter "a" is too short.
    ASSERT_EQ(englishWords(QStringLiteral("a message nobody translated")).size(), 3); // the check itself sees English
    // Inputs that must all fail to parse. Among them are a frequency falling from 30 to 25, a
    // third column that comes or goes part way, and 1e309, which is beyond the largest double
    // (about 1.8e308) while 1e308 still fits.
    const char* measurements[] = {
        "20 80\n30 80\n25 80\n",
        "20 80\nnan 80\n",
        "20 80\ninf 80\n",
        "20 80\n30 1e308\n",
        "20 80\n30 abc\n",
        "0 80\n",
        "freq,spl\n20\n",
        "20 80 0\n30 80\n",
        "20 80\n30 80 0\n",
        "colour,shape\n1,2\n",
        "* only a comment\n",
        "20 80\n30 80\n",
        "20 80\n30 1e309\n",
    };
    for (const char* text : measurements) {
        const MeasurementParseResult result = MeasurementParser::parse(text);
        ASSERT_FALSE(result) << text;
        const QString translated = MeasurementScreenText::translate(QString::fromStdString(result.message()));
        EXPECT_TRUE(englishWords(translated).isEmpty())
            << result.message() << " -> " << translated.toStdString() << " keeps "
            << englishWords(translated).join(QLatin1Char(' ')).toStdString();
    }
    // Thirteen lines for thirteen issues, so the count below shows when one of these lines is no
    // longer refused or is reported twice.
    const FilterListImport list = FilterList::parse("Preamp: -3 dB\nPreamp: x\nFilter 1: ON LSC Fc 80 Hz Gain 3 dB Q 0.7\n"
                                                    "Filter 2: ON PK Fc 100 Hz\nFilter 3: ON\n"
                                                    "Filter 4: ON PK Fc 100 Hz Gain 12 dB Q 1\n"
                                                    "Filter 5: ON PK Fc 100 Hz Gain -31 dB Q 1\n"
                                                    "Filter 6: ON PK Fc 10 Hz Gain 1 dB Q 1\n"
                                                    "Filter 7: ON PK Fc 30000 Hz Gain 1 dB Q 1\n"
                                                    "Filter 8: ON PK Fc 100 Hz Gain 1 dB Q 0.01\n"
                                                    "Filter 9: ON PK Fc 100 Hz Gain 1 dB Q 20\n"
                                                    "Filter 10: ON PK Fc 100 Hz Gain 1e309 dB Q 1\n"
                                                    "Preamp: 1e309 dB\n");
    ASSERT_EQ(list.issues.size(), 13u);
    for (const FilterListIssue& issue : list.issues) {
        const QString translated = MeasurementScreenText::translate(QString::fromStdString(issue.reason));
        EXPECT_TRUE(englishWords(translated).isEmpty()) << issue.reason << " -> " << translated.toStdString();
    }
    // Text without any filter line is reported once, through error, for the list as a whole.
    const FilterListImport none = FilterList::parse("just notes\n");
    EXPECT_TRUE(englishWords(MeasurementScreenText::translate(QString::fromStdString(none.error))).isEmpty());

    // Finding no English is not enough: this pins the wording, and shows that the line number and
    // both frequencies land in the right places.
    EXPECT_EQ(MeasurementScreenText::translate(QStringLiteral("line 3: frequencies must rise: 25 Hz follows 30 Hz")),
              QStringLiteral("第 3 行：频率必须递增：25 Hz 跟在 30 Hz 之后"));
}

// What the file readers say about a file they cannot read reads in Chinese too.
TEST_F(ChineseTexts, TheFileReadersMessagesAreTranslated)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "korvell-chinese-readers";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path large = folder / "large.txt";
    // resize_file needs an existing file, so one byte is written first. The temporary stream
    // closes at the end of this statement, before the first resize.
    std::ofstream(large, std::ios::binary).put('1');
    std::vector<fs::path> paths{folder / "missing.txt", folder, large};
#if defined(__unix__)
    // A device that yields bytes without end, so a reader cannot go by reaching the end of the
    // file.
    paths.push_back("/dev/zero");
#endif
    for (const fs::path& path : paths) {
        std::vector<std::string> messages;
        // One byte over the limit of the reader called next. The size is set anew on every turn
        // because the filter list has its own limit, and the previous turn left the file at that
        // size.
        fs::resize_file(large, MeasurementParser::kFileFormat.maxSize + 1);
        messages.push_back(MeasurementParser::parseFile(path).message());
        TargetCurve target;
        messages.push_back(TargetCurve::parseFile(path, target).message());
        fs::resize_file(large, FilterList::kFileFormat.maxSize + 1);
        messages.push_back(FilterList::parseFile(path).error);
        for (const std::string& message : messages) {
            const QString translated = MeasurementScreenText::translate(QString::fromStdString(message));
            EXPECT_TRUE(englishWords(translated).isEmpty()) << message << " -> " << translated.toStdString();
        }
    }
    // The loop checks with EXPECT, which carries on after a failure, so the folder is removed even
    // then.
    fs::remove_all(folder);
}

TEST_F(ChineseTexts, EnglishStaysAsItIs)
{
    // SetUp has already chosen Chinese, so the language must change before the call.
    AppLocalizations::setActive(AppLocalizations::Form::English);
    const QString message = QStringLiteral("line 3: frequencies must rise: 25 Hz follows 30 Hz");
    EXPECT_EQ(MeasurementScreenText::translate(message), message);
}

} // namespace
} // namespace korvell
