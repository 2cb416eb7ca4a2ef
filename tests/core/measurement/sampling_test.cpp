/*
 * Checks the numeric steps that bring a measured response and a target curve onto one frequency
 * grid: resampling over log frequency, phase unwrapping, power smoothing and level alignment. One
 * index means the same frequency in the grid, the levels and the phases. A NaN level stands for an
 * unmeasured point, which has to survive smoothing as NaN and stay out of averages. The expected
 * values come from closed formulas.
 */
#include "core/measurement/curve_grid.h"
#include "core/measurement/fractional_octave_smoother.h"
#include "core/measurement/measurement_resampler.h"
#include "core/measurement/target_curve.h"
#include "support/core/fuzz_seeds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvell {
namespace {

const std::vector<double>& grid()
{
    return CurveGrid::frequencies();
}

TEST(CurveGrid, IsTheGridOfTheEqCurve)
{
    ASSERT_EQ(grid().size(), 1024u);
    EXPECT_NEAR(grid().front(), 20.0, 1e-9);
    EXPECT_NEAR(grid().back(), 20000.0, 1e-6);
    // Neighbours keep one ratio: 20 to 20000 Hz is a factor of 1000 in 1023 steps, so a step is
    // about 1.00678.
    EXPECT_NEAR(grid()[1] / grid()[0], std::pow(1000.0, 1.0 / 1023.0), 1e-12);
}

TEST(MeasurementResampler, InterpolatesOverLogFrequencyAndLeavesTheRestUnmeasured)
{
    // 100 Hz at 0 dB, 1 kHz at 10 dB: a straight line over log frequency, so
    // 316.2 Hz (half a decade) is at 5 dB. Phase crosses ±180° on the way.
    Measurement m{{100.0, 1000.0}, {0.0, 10.0}, {170.0, -170.0}};
    const SampledResponse sampled = MeasurementResampler::resample(m, grid());
    ASSERT_EQ(sampled.size(), grid().size());
    for (std::size_t i = 0; i < grid().size(); ++i) {
        const double f = grid()[i];
        if (f < 100.0 || f > 1000.0) {
            EXPECT_FALSE(sampled.measured(i)) << f;
            continue;
        }
        ASSERT_TRUE(sampled.measured(i)) << f;
        const double t = std::log10(f / 100.0);
        EXPECT_NEAR(sampled.levels[i], 10.0 * t, 1e-9) << f;
        // Unwrapped: 170° to 190°, not a sweep back through 0°.
        EXPECT_NEAR(sampled.phases[i], 170.0 + 20.0 * t, 1e-9) << f;
    }
}

TEST(MeasurementResampler, UnwrapsPhaseJumps)
{
    const std::vector<double> unwrapped = MeasurementResampler::unwrapDegrees({0.0, -170.0, 170.0, 10.0, -150.0, 160.0});
    // Each step goes the short way round: -170 to 170 is +340, taken as -20, which gives -190; the
    // last, -150 to 160, is +310, taken as -50, so -510 becomes -560.
    const std::vector<double> expected{0.0, -170.0, -190.0, -350.0, -510.0, -560.0};
    ASSERT_EQ(unwrapped.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(unwrapped[i], expected[i], 1e-9) << i;
}

TEST(FractionalOctaveSmoother, AveragesPowerOverTheChosenWidth)
{
    SampledResponse response;
    response.levels.assign(grid().size(), 0.0);
    // A narrow 20 dB spike at the middle of the grid.
    const std::size_t spike = 512;
    response.levels[spike] = 20.0;
    response.levels[0] = std::nan("");

    EXPECT_EQ(FractionalOctaveSmoother::smooth(response, grid(), 0).levels[spike], 20.0);
    double previousPeak = 0.0;
    for (const int fraction : {3, 6, 12, 24}) {
        const SampledResponse smoothed = FractionalOctaveSmoother::smooth(response, grid(), fraction);
        // Power average of one point at 100 (20 dB) and the rest at 1 (0 dB).
        int points = 0;
        // The window reaches half the width to each side. At 1/3 octave that is 17 points each
        // way, 35 in all, and the peak becomes 10·log10(134/35), about 5.8 dB; at 1/24 octave it
        // is 5 points and about 13.2 dB.
        for (std::size_t i = 0; i < grid().size(); ++i)
            if (grid()[i] >= grid()[spike] / std::pow(2.0, 0.5 / fraction) &&
                grid()[i] <= grid()[spike] * std::pow(2.0, 0.5 / fraction))
                ++points;
        EXPECT_NEAR(smoothed.levels[spike], 10.0 * std::log10((100.0 + points - 1) / points), 1e-9) << fraction;
        EXPECT_GT(smoothed.levels[spike], previousPeak) << "narrower smoothing keeps more of the spike";
        previousPeak = smoothed.levels[spike];
        // Unmeasured points stay unmeasured; far from the spike a flat curve stays flat.
        EXPECT_TRUE(std::isnan(smoothed.levels[0]));
        EXPECT_NEAR(smoothed.levels[100], 0.0, 1e-12);
        EXPECT_NEAR(smoothed.levels[1023], 0.0, 1e-12);
    }
}

TEST(TargetCurve, HouseCurveHasItsBassRiseAndTrebleTilt)
{
    const TargetCurve house = TargetCurve::house(8.0, 100.0, -4.0);
    EXPECT_NEAR(house.level(100.0), 4.0, 1e-9);   // half the rise at the corner
    // The rise follows 8 / (1 + (f/100)²), here 1 + 0.2² = 1.04. The tilt adds nothing up to 1000
    // Hz and reaches its full -4 dB at 20 kHz.
    EXPECT_NEAR(house.level(20.0), 8.0 / 1.04, 1e-9);
    EXPECT_NEAR(house.level(1000.0), 8.0 / 101.0, 1e-9);
    EXPECT_NEAR(house.level(20000.0), -4.0 + 8.0 / 40001.0, 1e-9);
    EXPECT_EQ(TargetCurve::flat().level(63.0), 0.0);
}

TEST(TargetCurve, UserCsvLoadsSavesAndInterpolates)
{
    TargetCurve target;
    const std::string csv = "* my target\nfrequency,db\n100,6\n1000,0\n10000,-3\n";
    fuzz_seeds::keepTarget(csv);
    const MeasurementParseResult read = TargetCurve::parseCsv(csv, target);
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(target.kind(), TargetCurve::Kind::User);
    EXPECT_NEAR(target.level(316.2277660168379), 3.0, 1e-9);
    EXPECT_EQ(target.level(20.0), 6.0);     // held beyond the ends
    EXPECT_EQ(target.level(20000.0), -3.0);

    TargetCurve again;
    ASSERT_TRUE(TargetCurve::parseCsv(target.toCsv(grid()), again));
    // The bend at 1000 Hz lies between the grid points near 997.6 and 1004.4 Hz, and so does 999
    // Hz. Grid samples alone would cut that corner, so this match needs the bend itself kept in
    // the text.
    for (double f : {20.0, 150.0, 999.0, 4000.0, 20000.0})
        EXPECT_DOUBLE_EQ(again.level(f), target.level(f)) << f;

    TargetCurve untouched = TargetCurve::house();
    // The frequencies fall from 100 to 50, so the text is refused and the target passed in keeps
    // its old curve.
    EXPECT_FALSE(TargetCurve::parseCsv("frequency,db\n100,1\n50,2\n", untouched));
    EXPECT_EQ(untouched.kind(), TargetCurve::Kind::House);
}

TEST(TargetCurve, LevelOffsetAlignsWithTheMeasurementInTheRange)
{
    SampledResponse measured;
    for (double f : grid())
        measured.levels.push_back(f < 1000.0 ? 85.0 : 75.0);
    measured.levels[0] = std::nan("");
    const std::vector<double> target = TargetCurve::flat().levels(grid());
    // The range includes the NaN at index 0; unless it is skipped, the offset becomes NaN as well.
    EXPECT_NEAR(*TargetCurve::levelOffset(target, measured, grid(), 20.0, 900.0), 85.0, 1e-12);
    EXPECT_NEAR(*TargetCurve::levelOffset(target, measured, grid(), 2000.0, 20000.0), 75.0, 1e-12);
    // Only the unmeasured first point lies in this range, as the next one is near 20.14 Hz, so
    // there is nothing to align with.
    EXPECT_FALSE(TargetCurve::levelOffset(target, measured, grid(), 20.0, 20.0001));
}

} // namespace
} // namespace korvell
