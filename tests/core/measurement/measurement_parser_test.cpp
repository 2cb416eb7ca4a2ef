/*
 * Runs MeasurementParser over good and bad texts built from the same ten points, so that a case
 * differs from the others only in its layout or in one spoiled line. rows() makes the points, and
 * replaceLine() swaps one line for a bad one. Good files must give identical numbers whatever
 * their separators, headers or line ends. Bad ones must name the line and a piece of the reason
 * and leave the measurement empty. Two plain tests at the end cover reading from disk and the
 * smallest number of points.
 */
#include "core/measurement/measurement_parser.h"
#include "support/core/fuzz_seeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvell {
namespace {

// Ten rising points in the given shape: "{f}{sep}{spl}{sep}{phase}{eol}".
std::string rows(const std::string& separator, const std::string& eol, bool phase, bool decimalComma = false)
{
    std::string text;
    // The points run from 20 Hz, 80 dB to 200 Hz, 82.25 dB, and the phase falls by 10 degrees a
    // row to -90. ReadsEveryPoint checks these end values, so change both together.
    for (int i = 0; i < 10; ++i) {
        char line[96];
        if (phase)
            std::snprintf(line, sizeof line, "%.1f%s%.2f%s%.1f", 20.0 * (i + 1), separator.c_str(), 80.0 + i * 0.25,
                          separator.c_str(), -10.0 * i);
        else
            std::snprintf(line, sizeof line, "%.1f%s%.2f", 20.0 * (i + 1), separator.c_str(), 80.0 + i * 0.25);
        std::string row(line);
        // This turns each point of the row into a comma, so it needs a separator other than a
        // comma: with ";" the first row reads "20,0;80,00".
        if (decimalComma)
            for (char& c : row)
                if (c == '.')
                    c = ',';
        text += row + eol;
    }
    return text;
}

struct GoodFile {
    const char* name;
    std::string text;
    // Whether the parser should find a phase column.
    bool hasPhase;
};

class MeasurementParserGood : public testing::TestWithParam<GoodFile> {};

TEST_P(MeasurementParserGood, ReadsEveryPoint)
{
    fuzz_seeds::keepMeasurement(GetParam().text);
    const MeasurementParseResult result = MeasurementParser::parse(GetParam().text);
    // A failed parse must stop here, since front() and back() below may not be called on empty
    // vectors.
    ASSERT_TRUE(result) << result.message();
    const Measurement& m = result.measurement;
    ASSERT_EQ(m.size(), 10u);
    EXPECT_DOUBLE_EQ(m.frequencies.front(), 20.0);
    EXPECT_DOUBLE_EQ(m.frequencies.back(), 200.0);
    EXPECT_DOUBLE_EQ(m.levels.front(), 80.0);
    EXPECT_DOUBLE_EQ(m.levels.back(), 82.25);
    EXPECT_EQ(m.hasPhase(), GetParam().hasPhase);
    if (GetParam().hasPhase) {
        ASSERT_EQ(m.phases.size(), 10u);
        EXPECT_DOUBLE_EQ(m.phases.back(), -90.0);
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The byte order mark is a literal of its own because a hex escape takes in all
// hex digits that follow, and the "f" of "frequency" is one.
INSTANTIATE_TEST_SUITE_P(
    Formats, MeasurementParserGood,
    testing::Values(
        GoodFile{"TextExportSpaces",
                 "* Measurement data measured by a room-acoustics program\n* Source: left tweeter\n"
                 "* Freq(Hz) SPL(dB) Phase(degrees)\n" + rows(" ", "\n", true), true},
        GoodFile{"TextExportTabsCrlf", "* exported\r\n" + rows("\t", "\r\n", true), true},
        GoodFile{"TextExportCommas", "* exported\n" + rows(", ", "\n", true), true},
        GoodFile{"FrdTwoColumnsHashComments", "# frd file\n; driver: woofer\n" + rows(" ", "\n", false), false},
        GoodFile{"FrdMixedSpacing", "* frd\n" + rows("   \t ", "\n", true), true},
        GoodFile{"CsvFrequencyRaw", "frequency,raw\n" + rows(",", "\n", false), false},
        GoodFile{"CsvFreqSplPhase", "freq,spl,phase\r\n" + rows(",", "\r\n", true), true},
        GoodFile{"CsvWithExtraColumnsAndUnits",
                 "Frequency (Hz),Raw (dB),Phase (deg)\n" + rows(",", "\n", true), true},
        GoodFile{"SemicolonDecimalComma", "freq;spl;phase\n" + rows(";", "\n", true, true), true},
        GoodFile{"SemicolonWithoutHeader", rows(";", "\n", false, true), false},
        GoodFile{"ByteOrderMarkAndBlankLines", "\xEF\xBB\xBF" "frequency,raw\n\n" + rows(",", "\n\n", false), false},
        GoodFile{"NoFinalNewline", [] {
                     std::string text = rows(" ", "\n", false);
                     // rows() ends its last row with a line break too; dropping it leaves the
                     // final row open.
                     text.pop_back();
                     return text;
                 }(), false}),
    [](const testing::TestParamInfo<GoodFile>& info) { return std::string(info.param.name); });

struct BadFile {
    const char* name;
    std::string text;
    // Counted from 1 with comments, headers and blank lines included; 0 when the fault lies in the
    // whole file and not in one line.
    int line;
    const char* words; // a piece of the reason
};

class MeasurementParserBad : public testing::TestWithParam<BadFile> {};

TEST_P(MeasurementParserBad, NamesTheLineAndImportsNothing)
{
    fuzz_seeds::keepMeasurement(GetParam().text);
    const MeasurementParseResult result = MeasurementParser::parse(GetParam().text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.line, GetParam().line) << result.message();
    EXPECT_NE(result.error.find(GetParam().words), std::string::npos) << result.error;
    // Rows read before the bad line must not survive in the result.
    EXPECT_EQ(result.measurement.size(), 0u);
    EXPECT_FALSE(result.measurement.hasPhase());
    if (GetParam().line > 0) {
        // rfind with position 0 looks only at the start, so the message has to begin with the line
        // number.
        EXPECT_EQ(result.message().rfind("line " + std::to_string(GetParam().line) + ": ", 0), 0u);
    }
}

// Lines count from 1, as in the parser's reports. The line must exist in the text; its line break
// is kept.
std::string replaceLine(std::string text, int line, const std::string& with)
{
    std::size_t start = 0;
    for (int i = 1; i < line; ++i)
        start = text.find('\n', start) + 1;
    const std::size_t end = text.find('\n', start);
    return text.replace(start, end - start, with);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MeasurementParserBad,
    testing::Values(
        BadFile{"FrequencyGoesDown", replaceLine("* x\n" + rows(" ", "\n", true), 6, "50 81 -3"), 6, "must rise"},
        BadFile{"FrequencyRepeats", replaceLine(rows(" ", "\n", false), 3, "40 81"), 3, "must rise"},
        BadFile{"NaNLevel", replaceLine(rows(" ", "\n", true), 4, "80 nan 0"), 4, "NaN"},
        BadFile{"NaNPhaseInCsv", replaceLine("freq,spl,phase\n" + rows(",", "\n", true), 2, "20,80,NaN"), 2, "NaN"},
        BadFile{"InfiniteLevel", replaceLine(rows(" ", "\n", false), 2, "40 inf"), 2, "infinite"},
        BadFile{"LevelNearTheLargestNumber", replaceLine(rows(" ", "\n", false), 3, "60 1e308"), 3, "beyond"},
        BadFile{"LevelFarBelowZero", replaceLine(rows(",", "\n", false), 6, "120,-600"), 6, "beyond"},
        BadFile{"TooFewPoints", "* x\n20 80\n40 81\n80 82\n", 0, "at least 10"},
        BadFile{"NoNumbers", "* only comments\n# and more\n\n", 0, "no numbers"},
        BadFile{"EmptyFile", "", 0, "no numbers"},
        BadFile{"TextInTheData", replaceLine(rows(" ", "\n", false), 5, "100 loud"), 5, "not a number"},
        BadFile{"UnknownHeader", "alpha,beta\n" + rows(",", "\n", false), 1, "column names"},
        BadFile{"ShortCsvRow", replaceLine("freq,spl,phase\n" + rows(",", "\n", true), 3, "40,80"), 3, "columns"},
        BadFile{"PhaseMissingOnOneLine", replaceLine(rows(" ", "\n", true), 7, "140 81"), 7, "phase"},
        BadFile{"PhaseAppearsLater", replaceLine(rows(" ", "\n", false), 7, "140 81 -3"), 7, "phase"},
        BadFile{"ZeroFrequency", replaceLine(rows(" ", "\n", false), 1, "0 80"), 1, "above 0 Hz"},
        BadFile{"OneColumn", replaceLine(rows(" ", "\n", false), 2, "40"), 2, "columns"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(MeasurementParserFile, ReadsAFileAndReportsOneThatIsMissing)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "korvell_measurement_parser.frd";
    {
        // Binary mode keeps "\r\n" as written on platforms that translate line ends. The block
        // closes the stream, so the data is on disk before the parser opens it.
        std::ofstream out(path, std::ios::binary);
        out << "* frd\r\n" << rows(" ", "\r\n", true);
    }
    const MeasurementParseResult read = MeasurementParser::parseFile(path.string());
    // Removed before the assertion so that a failed read leaves nothing behind; the same path then
    // serves as the missing file.
    std::filesystem::remove(path);
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(read.measurement.size(), 10u);

    const MeasurementParseResult missing = MeasurementParser::parseFile(path.string());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error.find("cannot open"), std::string::npos);
}

TEST(MeasurementParserFile, TargetsMayBeShorterThanMeasurements)
{
    // Two points fail under the default minimum and pass once the second argument lowers it to 2.
    EXPECT_FALSE(MeasurementParser::parse("20 3\n20000 -2\n"));
    const MeasurementParseResult target = MeasurementParser::parse("20 3\n20000 -2\n", 2);
    ASSERT_TRUE(target) << target.message();
    EXPECT_EQ(target.measurement.size(), 2u);
}

} // namespace
} // namespace korvell
