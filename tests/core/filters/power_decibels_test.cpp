/*
 * Checks the conversion of power values to decibels against 10·log10 of the standard library. It
 * covers a wide random spread of magnitudes, the edges where a split into exponent and mantissa
 * changes over, and special values such as zero, infinity and NaN. The input and output spans may
 * differ in length, and the shorter one sets how much is written.
 */
#include "core/filters/power_decibels.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace korvell {
namespace {

using filters::powerToDecibels;

std::vector<double> decibelsOf(const std::vector<double>& power)
{
    // Filled with a number no test expects, so an element that was skipped does not pass for a
    // result.
    std::vector<double> out(power.size(), 12345.0);
    powerToDecibels(power, out);
    return out;
}

// Across the whole range of normal doubles, and around the mantissa bounds
// where the exponent steps, the result stays within 1e-11 dB of log10.
TEST(PowerToDecibels, FollowsLog10AcrossTheRange)
{
    std::vector<double> power;
    // The fixed seed makes a failure repeatable. Drawing the exponent evenly spreads the values
    // over the whole range; drawing the power itself would leave almost none of them small.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-1020.0, 1020.0);
    for (int i = 0; i < 20000; ++i)
        power.push_back(std::pow(2.0, exponent(random)));
    for (double edge : {std::sqrt(0.5), std::sqrt(2.0), 1.0, 2.0, 0.5, 10.0, 1e-12, 1e12}) {
        power.push_back(edge);
        // Adds the closest double on either side of the edge, where a wrong choice of exponent
        // would show.
        power.push_back(std::nextafter(edge, 0.0));
        power.push_back(std::nextafter(edge, 10.0 * edge));
    }
    power.push_back(std::numeric_limits<double>::min());
    power.push_back(std::numeric_limits<double>::max());
    const std::vector<double> decibels = decibelsOf(power);
    for (std::size_t i = 0; i < power.size(); ++i)
        ASSERT_NEAR(decibels[i], 10.0 * std::log10(power[i]), 1e-11) << power[i];
    // Exact on purpose: a power of 1 must be 0 dB without any rounding residue.
    EXPECT_EQ(decibelsOf({1.0})[0], 0.0);
}

TEST(PowerToDecibels, ValuesOutsideTheNormalRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A thousand times the smallest subnormal is still subnormal, and it gets a wider tolerance of
    // 1e-9 below.
    const double subnormal = std::numeric_limits<double>::denorm_min() * 1000.0;
    const std::vector<double> decibels = decibelsOf({0.0, inf, subnormal, -1.0, std::nan("")});
    EXPECT_EQ(decibels[0], -inf);
    EXPECT_EQ(decibels[1], inf);
    EXPECT_NEAR(decibels[2], 10.0 * std::log10(subnormal), 1e-9);
    EXPECT_TRUE(std::isnan(decibels[3]));
    EXPECT_TRUE(std::isnan(decibels[4]));
}

TEST(PowerToDecibels, WritesOnlyAsFarAsTheShorterSpan)
{
    std::vector<double> out(2, 7.0);
    // One input against two outputs: 100 becomes 10·log10(100) = 20, and the second element keeps
    // its 7.
    powerToDecibels(std::vector<double>{100.0}, out);
    EXPECT_NEAR(out[0], 20.0, 1e-12);
    EXPECT_EQ(out[1], 7.0);
}

} // namespace
} // namespace korvell
