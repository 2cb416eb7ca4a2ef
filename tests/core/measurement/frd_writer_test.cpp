#include "core/measurement/frd_writer.h"
#include "core/measurement/measurement_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace korvell {
namespace {

// The stored copies' numbers, as they have always been written: 17
// significant digits, exponents of two digits at least, exact ties rounded
// away from zero, zero without a sign.
TEST(FrdWriter, NumbersKeepTheStoredCopiesForm)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {123.0, "123"},
        {-3.25, "-3.25"},
        {20000.0, "20000"},
        {0.1, "0.10000000000000001"},
        {0.000123, "0.00012300000000000001"},
        {1e-5, "1.0000000000000001e-05"},
        {1e17, "1e+17"},
        {1e300, "1.0000000000000001e+300"},
        {99999999999999999.0, "1e+17"},
        {-427916369293637.625, "-427916369293637.63"}, // a tie: away from zero, not to even
        {80.0000152587890625, "80.000015258789063"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrdWriter::number(c.value), c.text) << c.value;
}

// Whatever the values, the parser reads the text back to the same numbers.
TEST(FrdWriter, TheParserReadsBackTheSameMeasurement)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> level(40.0, 120.0);
    std::uniform_real_distribution<double> phase(-180.0, 180.0);
    Measurement measurement;
    for (int i = 0; i < 200; ++i) {
        measurement.frequencies.push_back(20.0 * std::pow(1000.0, i / 199.0));
        measurement.levels.push_back(level(random));
        measurement.phases.push_back(phase(random));
    }
    Measurement withoutPhase = measurement;
    withoutPhase.phases.clear();
    for (const Measurement& m : {measurement, withoutPhase}) {
        const MeasurementParseResult read = MeasurementParser::parse(FrdWriter::text("woofer left.txt", m));
        ASSERT_TRUE(read) << read.message();
        EXPECT_EQ(read.measurement, m);
    }
}

// The name is one comment line, whatever line breaks it had.
TEST(FrdWriter, TheNameStaysOneCommentLine)
{
    Measurement measurement;
    measurement.frequencies = {20.0, 1000.5};
    measurement.levels = {80.0, -0.0};
    EXPECT_EQ(FrdWriter::text("two\nlines\r.frd", measurement), "* two lines .frd\n20 80\n1000.5 0\n");
}

} // namespace
} // namespace korvell
