/*
 * Feeds filter lists as text to FilterList::parse and checks the bands, issues and counts that
 * come back, then pins the steps and limits that DspBandLimits puts on a band. The two are tied
 * together: parsed bands are already rounded, so they must pass fits(), and written bands must
 * parse back unchanged. A result has two levels of success. Converting it to bool tells whether a
 * filter list was found, while complete() also turns false when a line could not be applied.
 */
#include "core/measurement/dsp_band_limits.h"
#include "core/measurement/filter_list.h"
#include "support/core/fuzz_seeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace korvell {
namespace {

// Covers the spacing variants, a filter without a number, one that is off and one that gives its
// width in octaves.
TEST(FilterList, ReadsAProgramsFilterSettingsFile)
{
    const std::string text("Filter Settings file\r\n"
                           "\r\n"
                           "Room EQ V5.20\r\n"
                           "Dated: 3 Mar 2026\r\n"
                           "Equaliser: Generic\r\n"
                           "Filter  1: ON  PK       Fc    63.0 Hz  Gain  -5.0 dB  Q  4.00\r\n"
                           "Filter  2: ON  PK       Fc   125.4 Hz  Gain  -2.13 dB  Q 1.234\r\n"
                           "Filter  3: OFF None\r\n"
                           "Filter: ON PK Fc 8000 Hz Gain 2.9 dB Q 0.707\r\n"
                           "Filter 5: ON PK Fc 1000 Hz Gain -3 dB BW Oct 1\r\n");
    fuzz_seeds::keepFilterList(text);
    const FilterListImport list = FilterList::parse(text);
    ASSERT_TRUE(list) << list.error;
    EXPECT_TRUE(list.complete());
    // Values land on the DSP's steps: 125.4 Hz becomes 125, -2.13 dB is 8.52 quarter steps and
    // becomes -2.25, and 2.9 dB becomes 3.0. One octave of bandwidth is Q = sqrt(2) / (2 - 1) =
    // 1.414, stored as 1.4. The OFF filter yields no band, and the list still counts as complete.
    const std::vector<BandSetting> expected{
        {63.0, -5.0, 4.0}, {125.0, -2.25, 1.2}, {8000.0, 3.0, 0.7}, {1000.0, -3.0, 1.4}};
    ASSERT_EQ(list.bands.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(list.bands[i].frequency, expected[i].frequency) << i;
        EXPECT_DOUBLE_EQ(list.bands[i].gain, expected[i].gain) << i;
        EXPECT_NEAR(list.bands[i].q, expected[i].q, 1e-12) << i;
        EXPECT_TRUE(DspBandLimits::fits(list.bands[i]));
    }
}

TEST(FilterList, ReportsWhatCannotBeApplied)
{
    std::string text = "Preamp: -6.5 dB\n"                                 // line 1
                       "Filter 1: ON LS Fc 100 Hz Gain 4.0 dB Q 0.7\n"     // 2
                       "Filter 2: ON PK Fc 100 Hz Gain 12.0 dB Q 1.0\n"    // 3
                       "Filter 3: ON PK Fc 15 Hz Gain -3.0 dB Q 1.0\n"     // 4
                       "Filter 4: ON PK Fc 100 Hz Gain -3.0 dB Q 40\n"     // 5
                       "Filter 5: ON PK Fc 100 Hz Gain -3.0 dB\n"          // 6
                       "Filter 6: ON HP Fc 30 Hz\n";                       // 7
    for (int i = 0; i < 37; ++i)
        text += "Filter " + std::to_string(7 + i) + ": ON PK Fc " + std::to_string(100 + 10 * i) +
                " Hz Gain -1.0 dB Q 2.0\n";
    fuzz_seeds::keepFilterList(text);
    const FilterListImport list = FilterList::parse(text);
    ASSERT_TRUE(list) << list.error;
    EXPECT_FALSE(list.complete());
    EXPECT_EQ(list.bands.size(), 36u);
    ASSERT_TRUE(list.preamp);
    EXPECT_DOUBLE_EQ(*list.preamp, -6.5);
    struct Expected {
        int line;
        const char* words;
    };
    // Issues come in line order, and the line numbers count from 1.
    const Expected expected[] = {{1, "preamp"},     {2, "a low shelf (LS) cannot become a band"},    {3, "above +10 dB"}, {4, "below 20 Hz"},
                                 {5, "above 10"},   {6, "needs Fc"},   {7, "type HP"},      {44, "more than 36"}};
    ASSERT_EQ(list.issues.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(list.issues[i].line, expected[i].line) << list.issues[i].reason;
        EXPECT_NE(list.issues[i].reason.find(expected[i].words), std::string::npos) << list.issues[i].reason;
    }
}

// Exports list every slot they leave unused as "ON None": those are counted,
// not reported; shelves are named as such, since a user may not know the code.
TEST(FilterList, SkipsUnusedSlotsAndNamesShelves)
{
    const std::string text("Filter 1: ON PK Fc 63 Hz Gain -5.0 dB Q 4.00\n"
                           "Filter 2: ON None\n"
                           "Filter 3: ON HSC Fc 8000 Hz Gain -2.0 dB Q 0.7\n"
                           "Filter 4: ON None\n"
                           "Filter 5: ON LSC 12 dB Fc 80 Hz Gain 4.0 dB\n"
                           "Filter 6: OFF None\n");
    fuzz_seeds::keepFilterList(text);
    const FilterListImport list = FilterList::parse(text);
    ASSERT_TRUE(list) << list.error;
    EXPECT_EQ(list.bands.size(), 1u);
    // Only the two "ON None" lines count; the "OFF None" line adds neither to this number nor to
    // the issues.
    EXPECT_EQ(list.unusedSlots, 2);
    ASSERT_EQ(list.issues.size(), 2u);
    EXPECT_EQ(list.issues[0].line, 3);
    EXPECT_EQ(list.issues[0].reason, "a high shelf (HSC) cannot become a band on this DSP; only peaking (PK) filters do");
    EXPECT_EQ(list.issues[1].line, 5);
    EXPECT_EQ(list.issues[1].reason, "a low shelf (LSC) cannot become a band on this DSP; only peaking (PK) filters do");

    // A list of unused slots only is a list with nothing to apply, not a failure.
    const FilterListImport empty = FilterList::parse("Filter 1: ON None\nFilter 2: ON None\n");
    ASSERT_TRUE(empty) << empty.error;
    EXPECT_TRUE(empty.bands.empty());
    EXPECT_EQ(empty.unusedSlots, 2);
    EXPECT_TRUE(empty.issues.empty());
}

TEST(FilterList, RefusesTextWithoutFilters)
{
    // The last text begins with the letters of "Filter" yet holds no filter row, so matching that
    // prefix alone is not enough.
    for (const char* text : {"", "hello\nworld\n", "Filters are nice\n"}) {
        fuzz_seeds::keepFilterList(text);
        const FilterListImport list = FilterList::parse(text);
        EXPECT_FALSE(list) << text;
        EXPECT_FALSE(list.error.empty());
        EXPECT_TRUE(list.bands.empty());
    }
}

TEST(FilterList, WritesWhatItReadsBack)
{
    // The first band sits on the lower limit of frequency, gain and Q, the last on the upper limit
    // of all three.
    const std::vector<BandSetting> bands{{20.0, -30.0, 0.1}, {1000.0, 2.25, 1.4}, {20000.0, 10.0, 10.0}};
    const std::string text = FilterList::write(bands);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Filter 1: ON PK Fc 20 Hz Gain -30.00 dB Q 0.10");
    const FilterListImport again = FilterList::parse(text);
    ASSERT_TRUE(again.complete()) << again.error;
    // Exact equality works because two decimals hold a quarter dB and a tenth of Q without loss,
    // and parsing rounds onto the same steps.
    EXPECT_EQ(again.bands, bands);
}

TEST(DspBandLimits, RoundsOntoTheStepsAndNamesWhatDoesNotFit)
{
    EXPECT_EQ(DspBandLimits::round({99.5, -3.13, 0.74}), (BandSetting{100.0, -3.25, 0.7}));
    // 3.125 dB is exactly 12.5 quarter steps. It goes to 13, which is 3.25 dB, where rounding to
    // even would give 3.0.
    EXPECT_EQ(DspBandLimits::round({99.4, 3.125, 0.75}), (BandSetting{99.0, 3.25, 0.8}));
    EXPECT_TRUE(DspBandLimits::fits({20.0, -30.0, 0.1}));
    EXPECT_TRUE(DspBandLimits::fits({20000.0, 10.0, 10.0}));
    EXPECT_FALSE(DspBandLimits::fits({19.0, 0.0, 1.0}));
    // 10.25 dB is on a quarter step but above the +10 dB limit. The next three lie within the
    // limits but off a step: a quarter dB, a whole hertz and a tenth of Q.
    EXPECT_FALSE(DspBandLimits::fits({100.0, 10.25, 1.0}));
    EXPECT_FALSE(DspBandLimits::fits({100.0, -1.1, 1.0}));
    EXPECT_FALSE(DspBandLimits::fits({100.5, -1.0, 1.0}));
    EXPECT_FALSE(DspBandLimits::fits({100.0, -1.0, 1.05}));
    EXPECT_FALSE(DspBandLimits::fits({100.0, std::nan(""), 1.0}));
    const EqualizerModel model = DspBandLimits::toModel({125.0, -2.25, 1.4});
    // The model holds integers: -2.25 dB as -225 hundredths, 125 Hz as it is and Q 1.4 as 14
    // tenths.
    EXPECT_EQ(model, (EqualizerModel{1, -225, 125, 14}));
    // A band with 0 dB gain changes nothing, so it is marked as not valid.
    EXPECT_EQ(DspBandLimits::toModel({125.0, 0.0, 1.4}).valid, 0);
}

} // namespace
} // namespace korvell
