/*
 * Checks that numbers are written and read with a decimal point whatever the process locale says.
 * fixedText and shortText are compared with known texts, then used again under CommaLocale
 * together with a filter list that is written and parsed back. Reading must tell a number outside
 * the range of double from text that is no number.
 */
#include "core/measurement/filter_list.h"
#include "core/util/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace korvell {
namespace {

TEST(NumberText, WritesLikeTheCLocale)
{
    struct Case {
        double value;
        int decimals;
        bool withSign;
        const char* fixed;
        const char* shortForm;
    };
    // -3.125 and 2.25 are exact in binary and lie halfway between two results, so they round to
    // the even digit: -3.12 and +2.2. Zero takes a plus when a sign is asked for, and the short
    // form keeps six significant digits.
    const Case cases[] = {
        {1.5, 2, false, "1.50", "1.5"},
        {-3.125, 2, true, "-3.12", "-3.125"},
        {2.25, 1, true, "+2.2", "2.25"},
        {0.0, 2, true, "+0.00", "0"},
        {20000.0, 0, false, "20000", "20000"},
        {1234567.0, 1, false, "1234567.0", "1.23457e+06"},
        {0.0001, 3, false, "0.000", "0.0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixed);
        EXPECT_EQ(fixedText(c.value, c.decimals, c.withSign), c.fixed);
        EXPECT_EQ(shortText(c.value), c.shortForm);
    }
    EXPECT_EQ(fixedText(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(shortText(std::nan("")), "nan");
}

// The user's locale as the console's toolkit sets it; Linux and Windows spell
// a decimal-comma locale differently, and a machine may have none installed.
class CommaLocale {
  public:
    // A null name only asks for the current locale. The answer is copied into a string because a
    // later setlocale call may overwrite it.
    CommaLocale() : _previous(std::setlocale(LC_NUMERIC, nullptr))
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252", "German", "de-DE"})
            if (std::setlocale(LC_NUMERIC, name) != nullptr) {
                char text[16];
                std::snprintf(text, sizeof text, "%.1f", 1.5);
                // An accepted name is not enough: the locale counts as active only if 1.5 really
                // prints with a comma.
                _active = std::string(text) == "1,5";
                if (_active)
                    return;
            }
        // A name may have been accepted without giving a comma, so the earlier locale is put back
        // here too.
        std::setlocale(LC_NUMERIC, _previous.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, _previous.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return _active; }

  private:
    std::string _previous;
    bool _active = false;
};

TEST(NumberText, FilesKeepTheDecimalPointInACommaLocale)
{
    const CommaLocale locale;
    // Without a comma locale the checks still run, in the locale that is set; the property records
    // which case was tested.
    RecordProperty("comma_locale", locale.active() ? "yes" : "none installed");
    EXPECT_EQ(fixedText(-2.25, 2, true), "-2.25");
    EXPECT_EQ(shortText(0.7), "0.7");
    const std::vector<BandSetting> bands{{1000.0, -2.25, 1.4}};
    const std::string text = FilterList::write(bands);
    EXPECT_EQ(text, "Filter 1: ON PK Fc 1000 Hz Gain -2.25 dB Q 1.40\n");
    const FilterListImport again = FilterList::parse(text);
    ASSERT_TRUE(again.complete()) << again.error;
    EXPECT_EQ(again.bands, bands);
}

TEST(NumberText, ReadsNumbersAndTellsOutOfRangeFromNoNumber)
{
    using Status = NumberFromText::Status;
    struct Case {
        const char* text;
        Status status;
        double value;
    };
    // The pairs mark the limits: 5e-324 is the smallest positive double, while 1e-400 is out of
    // range instead of 0. One leading plus is accepted, a second sign is not, and the whole text
    // must belong to the number.
    const Case cases[] = {
        {"1.5", Status::Number, 1.5},
        {"+20000", Status::Number, 20000.0},
        {"-3e2", Status::Number, -300.0},
        {"1e308", Status::Number, 1e308},
        {"5e-324", Status::Number, 5e-324},
        {"1e309", Status::OutOfRange, 0.0},
        {"-1e309", Status::OutOfRange, 0.0},
        {"1e-400", Status::OutOfRange, 0.0},
        {"", Status::NotANumber, 0.0},
        {"+", Status::NotANumber, 0.0},
        {"++1", Status::NotANumber, 0.0},
        {"+-1", Status::NotANumber, 0.0},
        {"1.5dB", Status::NotANumber, 0.0},
        {"1,5", Status::NotANumber, 0.0},
        {" 1", Status::NotANumber, 0.0},
    };
    for (const Case& c : cases) {
        const NumberFromText read = numberFromText(c.text);
        EXPECT_EQ(read.status, c.status) << c.text;
        if (c.status == Status::Number) {
            EXPECT_EQ(read.value, c.value) << c.text;
        }
    }
    // NaN differs from itself, so it cannot stand in the table, which compares with equality.
    EXPECT_TRUE(std::isnan(numberFromText("nan").value));
    EXPECT_TRUE(std::isinf(numberFromText("-inf").value));
}

} // namespace
} // namespace korvell
