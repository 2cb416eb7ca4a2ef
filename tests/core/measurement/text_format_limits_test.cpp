/*
 * Feeds the text readers for measurements, target curves and filter lists with input at the
 * limits: numbers too large or too small for a double, floods of bad lines, UTF-16 bytes and
 * frequencies hundreds of decades apart. Measurements and targets are refused whole, with a
 * message naming the line, while a filter list stays usable and records an issue for each line it
 * cannot apply. Many of the inputs are also handed to fuzz_seeds before they are parsed.
 */
#include "core/measurement/filter_list.h"
#include "core/measurement/measurement_parser.h"
#include "core/measurement/measurement_resampler.h"
#include "core/measurement/target_curve.h"
#include "core/util/utf8.h"
#include "support/core/fuzz_seeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace korvell {
namespace {

// Ten rising points, "frequency level" a line, with line `at` (1-based) replaced.
std::string points(int at = 0, const std::string& with = {})
{
    std::string text;
    // Line i holds 100·i Hz and 80 + i dB, so the last is "1000 90". Counting from 1 lets `at` = 0
    // replace nothing.
    for (int i = 1; i <= 10; ++i)
        text += (i == at ? with : std::to_string(100 * i) + " " + std::to_string(80 + i)) + "\n";
    return text;
}

// A number beyond what a double holds once read as 0 dB or 0 Hz and let the
// fit go on; each format must refuse it by its own text.
TEST(TextFormatLimits, NumbersBeyondADoubleAreNamedNeverReadAsZero)
{
    // A double ends near 1.8e308 and its smallest positive value is about 5e-324, so 1e-400 is too
    // small rather than too large. The messages quote the number as written, plus sign included.
    for (const std::string number : {"1e309", "-1e309", "1e-400", "+2e400"}) {
        SCOPED_TRACE(number);
        const std::string named = "\"" + number + "\" is out of range";

        fuzz_seeds::keepMeasurement(points(4, "400 " + number));
        const MeasurementParseResult level = MeasurementParser::parse(points(4, "400 " + number));
        EXPECT_FALSE(level);
        EXPECT_EQ(level.message(), "line 4: the number " + named);

        const MeasurementParseResult frequency = MeasurementParser::parse(points(10, number + " 80"));
        EXPECT_FALSE(frequency);
        EXPECT_EQ(frequency.message(), "line 10: the number " + named);

        const MeasurementParseResult phase = MeasurementParser::parse("freq,spl,phase\n20,80,0\n40,80," + number + "\n");
        EXPECT_FALSE(phase);
        EXPECT_EQ(phase.message(), "line 3: the number " + named);

        TargetCurve target = TargetCurve::house();
        const MeasurementParseResult user = TargetCurve::parseCsv("frequency,db\n20,3\n1000," + number + "\n", target);
        EXPECT_FALSE(user);
        EXPECT_EQ(user.message(), "line 3: the number " + named);
        EXPECT_EQ(target.kind(), TargetCurve::Kind::House) << "a refused target replaces nothing";

        for (const std::string& line : {"Filter 1: ON PK Fc " + number + " Hz Gain -3 dB Q 1",
                                        "Filter 1: ON PK Fc 100 Hz Gain " + number + " dB Q 1",
                                        "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q " + number,
                                        "Filter 1: ON PK Fc 100 Hz Gain -3 dB BW Oct " + number}) {
            fuzz_seeds::keepFilterList(line + "\n");
            // One bad number costs only its own filter: the parse still succeeds, with no band and
            // a single issue.
            const FilterListImport list = FilterList::parse(line + "\n");
            ASSERT_TRUE(list) << list.error;
            EXPECT_TRUE(list.bands.empty()) << line;
            ASSERT_EQ(list.issues.size(), 1u) << line;
            EXPECT_EQ(list.issues[0].reason, "the number " + named + "; the filter cannot be applied");
        }
        // The single issue shows that the filter below the bad preamp was still accepted. The
        // preamp stays without a value, which is not the same as 0 dB.
        const FilterListImport preamp = FilterList::parse("Preamp: " + number + " dB\nFilter 1: ON PK Fc 100 Hz Gain -3 dB Q 1\n");
        ASSERT_EQ(preamp.issues.size(), 1u);
        EXPECT_EQ(preamp.issues[0].reason, "the preamp number " + named);
        EXPECT_FALSE(preamp.preamp.has_value());
    }
}

// Within a double's range but far beyond the DSP's: the message says which
// value and how far, not that it is no number.
TEST(TextFormatLimits, AHugeFilterValueIsNamedNotCalledNoNumber)
{
    struct Case {
        std::string line;
        std::string reason;
    };
    // 1e308 still fits a double, so reading succeeds and the range check has to refuse it. The
    // short exponent form keeps the message from running to 309 digits.
    const Case cases[] = {
        {"Filter 1: ON PK Fc 100 Hz Gain 1e308 dB Q 1", "gain 1e+308 dB is above +10 dB"},
        {"Filter 1: ON PK Fc 100 Hz Gain -1e308 dB Q 1", "gain -1e+308 dB is below -30 dB"},
        {"Filter 1: ON PK Fc 1e308 Hz Gain -3 dB Q 1", "frequency 1e+308 Hz is above 20000 Hz"},
        {"Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 1e308", "Q 1e+308 is above 10"},
    };
    for (const Case& c : cases) {
        fuzz_seeds::keepFilterList(c.line);
        const FilterListImport list = FilterList::parse(c.line);
        ASSERT_EQ(list.issues.size(), 1u) << c.line;
        EXPECT_EQ(list.issues[0].reason, c.reason + "; the filter cannot be applied");
    }
}

// Half a million broken lines once became half a million kept issues: the
// first few are kept, all are counted.
TEST(TextFormatLimits, AFloodOfUnusableFilterLinesIsCountedNotKept)
{
    std::string text = "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 1\n";
    for (int i = 0; i < 100000; ++i)
        text += "Filter 2: ON HP Fc 80 Hz\n";
    const FilterListImport list = FilterList::parse(text);
    ASSERT_TRUE(list) << list.error;
    EXPECT_EQ(list.bands.size(), 1u);
    EXPECT_EQ(list.issueCount, 100000);
    ASSERT_EQ(list.issues.size(), static_cast<std::size_t>(FilterList::kKeptIssues));
    EXPECT_EQ(list.issues.front().line, 2);
    EXPECT_EQ(list.issues.back().line, 1 + FilterList::kKeptIssues);
    EXPECT_FALSE(list.complete());
}

std::string utf16(const std::string& ascii, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        // Valid for ASCII only, where the high byte is zero: 'A' becomes 00 41 big-endian and 41
        // 00 little-endian. The brace form keeps that zero byte, which a C string would end at.
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

// Text saved as "Unicode" once got "the column names are not understood".
TEST(TextFormatLimits, Utf16WithAByteOrderMarkIsRead)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string text = utf16("* exported\r\nFreq(Hz) SPL(dB)\r\n" + points(), bigEndian);
        fuzz_seeds::keepMeasurement(text);
        const MeasurementParseResult measured = MeasurementParser::parse(text);
        ASSERT_TRUE(measured) << measured.message();
        EXPECT_EQ(measured.measurement.size(), 10u);
        EXPECT_DOUBLE_EQ(measured.measurement.levels.back(), 90.0);

        const FilterListImport list = FilterList::parse(utf16("Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 1\r\n", bigEndian));
        ASSERT_TRUE(list) << list.error;
        ASSERT_EQ(list.bands.size(), 1u);
        EXPECT_DOUBLE_EQ(list.bands[0].gain, -3.0);
    }
}

// Each broken unit becomes U+FFFD, bytes EF BF BD, and reading goes on: the 'A' after the lone
// surrogate is kept.
TEST(TextFormatLimits, Utf16BecomesUtf8WithBrokenUnitsReplaced)
{
    using namespace std::string_literals;
    // The units D834 DD1E form one character: 0x10000 + (0x34 << 10) + 0x11E = U+1D11E, four bytes
    // in UTF-8. The s suffix keeps the zero bytes inside the literal, and the split after \xFE
    // stops the hex escape from swallowing the 'A'.
    EXPECT_EQ(utf16ToUtf8("\xFF\xFE" "A\0\xE9\0\x34\xD8\x1E\xDD"s), "A\xC3\xA9\xF0\x9D\x84\x9E");
    EXPECT_EQ(utf16ToUtf8("\xFE\xFF\0A\x4E\x2D"s), "A\xE4\xB8\xAD");
    // A lone high surrogate and an odd last byte.
    EXPECT_EQ(utf16ToUtf8("\xFF\xFE\x00\xD8" "A\0" "B"s), "\xEF\xBF\xBD" "A\xEF\xBF\xBD");
    EXPECT_FALSE(hasUtf16ByteOrderMark("\xEF\xBB\xBF" "frequency"));
}

// A target from 5e-324 Hz to 1e308 Hz once interpolated to NaN (the ratio of
// its ends overflows) and the fit blamed the measurement.
TEST(TextFormatLimits, FarApartFrequenciesInterpolateToFiniteLevels)
{
    TargetCurve target;
    fuzz_seeds::keepTarget("frequency,db\n5e-324,6\n1e308,-6\n");
    const MeasurementParseResult read = TargetCurve::parseCsv("frequency,db\n5e-324,6\n1e308,-6\n", target);
    ASSERT_TRUE(read) << read.message();
    // Taking the difference of the logarithms stays finite: about 308 + 323.3 = 631.3 decades. 1
    // Hz lies 323.3 decades up, a share of 0.512, so its level is near 6 - 12 · 0.512 = -0.15 dB.
    const std::vector<double> grid{1.0, 20.0, 1000.0, 20000.0};
    for (const double level : target.levels(grid)) {
        EXPECT_TRUE(std::isfinite(level)) << level;
        EXPECT_LE(std::abs(level), 6.0);
    }

    // The same span without phases, which a measurement may leave empty. 1 Hz should come out near
    // 85.1 dB.
    const Measurement wide{{5e-324, 1e308}, {80.0, 90.0}, {}};
    for (const double level : MeasurementResampler::resample(wide, grid).levels) {
        EXPECT_TRUE(std::isfinite(level)) << level;
        EXPECT_GE(level, 80.0);
        EXPECT_LE(level, 90.0);
    }
}

} // namespace
} // namespace korvell
