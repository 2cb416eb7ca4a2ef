/*
 * Checks the chain from DSP settings to predicted sound. OutputResponse turns bands, crossovers
 * and a whole output into complex factors per frequency, PredictedResponse applies such factors to
 * a measurement, and SummedResponse adds several outputs with their phases. TimeAlignment stands
 * apart and turns speaker distances into delay steps. Expected values come from the reference
 * filter math or from closed formulas, and a missing value travels through the chain as NaN.
 */
#include "core/curve/response_cache.h"
#include "core/filters/filters.h"
#include "core/measurement/band_magnitude.h"
#include "core/measurement/curve_grid.h"
#include "core/measurement/output_response.h"
#include "core/measurement/predicted_response.h"
#include "core/measurement/summed_response.h"
#include "core/measurement/time_alignment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvell {
namespace {

const std::vector<double>& grid()
{
    return CurveGrid::frequencies();
}

double db(Complex h)
{
    return 20.0 * std::log10(std::abs(h));
}

TEST(OutputResponse, BandsMatchTheFilterMathAndTheFastMagnitude)
{
    // Built once for the grid and used for all bands below; levels() fills a buffer that must be
    // as long as the grid.
    const BandMagnitude magnitude(grid());
    std::vector<double> fast(grid().size());
    for (const BandSetting band : {BandSetting{20.0, -12.0, 0.5}, BandSetting{1000.0, 6.0, 1.0},
                                   BandSetting{17000.0, -30.0, 10.0}, BandSetting{40.0, 10.0, 0.1}}) {
        // The argument order differs from BandSetting: Q comes before gain here. The reference is
        // compared index by index, so the cache's angular frequencies must match the grid point
        // for point.
        const TransferFunction tf = filters::peakFilter(band.frequency, band.q, band.gain);
        const ComplexVector reference = filters::freqz(tf.b, tf.a, ResponseCache::angularFrequencies());
        const std::vector<Complex> response = OutputResponse::bands({band}, grid());
        magnitude.levels(band, fast.data());
        for (std::size_t i = 0; i < grid().size(); ++i) {
            EXPECT_NEAR(db(response[i]), db(reference[i]), 1e-9) << band.frequency << " Hz at " << grid()[i];
            EXPECT_NEAR(fast[i], db(reference[i]), 1e-6) << band.frequency << " Hz at " << grid()[i];
        }
    }
    // At its centre frequency a peaking band reaches exactly its gain.
    EXPECT_NEAR(db(OutputResponse::bands({{1000.0, 6.0, 1.0}}, {1000.0})[0]), 6.0, 1e-9);
}

TEST(OutputResponse, CrossOversHaveTheOrderOfTheirRealSlope)
{
    struct Case {
        int slope;
        int order;
    };
    // The order is the slope divided by -6. A slope of -7 is not one of the known steps and gives
    // order 0, which means off.
    for (const Case c : {Case{0, 0}, Case{-6, 1}, Case{-12, 2}, Case{-18, 3}, Case{-24, 4}, Case{-30, 5},
                         Case{-36, 6}, Case{-48, 8}, Case{-7, 0}}) {
        EXPECT_EQ(OutputResponse::crossOverOrder(c.slope), c.order) << c.slope;
        CrossOverModel crossOver;
        crossOver.highFrequency = 1000;
        crossOver.highSlope = c.slope;
        const std::vector<Complex> h = OutputResponse::crossOver(crossOver, {1000.0, 250.0, 20000.0});
        // Butterworth: −3 dB at the corner (flat when off), order × 6 dB per octave below.
        EXPECT_NEAR(db(h[0]), c.order ? -3.0103 : 0.0, 0.01) << c.slope;
        if (c.order) {
            // 250 Hz is a quarter of the corner, so the loss is 10 log10(1 + 4^(2n)): order 2
            // gives 10 log10(257), about 24.1 dB.
            EXPECT_NEAR(db(h[1]), -10.0 * std::log10(1.0 + std::pow(4.0, 2 * c.order)), 0.05) << c.slope;
        }
        EXPECT_NEAR(db(h[2]), 0.0, 0.01) << c.slope;
    }
    // A steep low-pass at a high corner and a steep high-pass at a low one stay precise.
    CrossOverModel steep;
    // The high fields set the high-pass and the low fields the low-pass, so the band between 20 Hz
    // and 20 kHz passes.
    steep.highFrequency = 20;
    steep.highSlope = -48;
    steep.lowFrequency = 20000;
    steep.lowSlope = -48;
    const std::vector<Complex> h = OutputResponse::crossOver(steep, {20.0, 1000.0, 20000.0});
    EXPECT_NEAR(db(h[0]), -3.0103, 0.01);
    EXPECT_NEAR(db(h[1]), 0.0, 0.001);
    EXPECT_NEAR(db(h[2]), -3.0103, 0.05);
}

TEST(OutputResponse, OutputAddsVolumePolarityAndDelay)
{
    ModeModel mode;
    mode.volumes[3] = -600;  // −6 dB
    mode.phases[3] = 1;      // inverted
    mode.delays[3] = 50;     // 1 ms
    // Valid flag, gain in hundredths of a dB, frequency in hertz and Q in tenths: -3 dB at 500 Hz
    // with Q 2.
    mode.equalizers[3][0] = {1, -300, 500, 20};
    mode.equalizers[3][1] = {0, 500, 8000, 20}; // not valid: the DSP ignores it
    const std::vector<Complex> h = OutputResponse::output(mode, 3, {500.0, 8000.0, 250.0});
    // -6 dB of volume and -3 dB at the band's centre add up to -9 dB.
    EXPECT_NEAR(db(h[0]), -9.0, 1e-6);
    // Were the second band applied, its +5 dB would lift this to about -1 dB.
    EXPECT_NEAR(db(h[1]), -6.0, 0.01);
    // At 250 Hz a 1 ms delay is a quarter period late (−90°); inverted adds 180°.
    const Complex withoutBand = h[2] / OutputResponse::bands({{500.0, -3.0, 2.0}}, {250.0})[0];
    // The band shifts phase as well, so it is divided out first; what remains is -90 + 180 = 90
    // degrees.
    EXPECT_NEAR(std::arg(withoutBand) * 180.0 / 3.141592653589793, 90.0, 1e-6);
}

TEST(PredictedResponse, AddsTheProcessingToTheMeasurement)
{
    SampledResponse measured;
    measured.levels = {80.0, std::nan(""), 70.0};
    measured.phases = {10.0, std::nan(""), -20.0};
    // The factor's size adds to the level and its angle to the phase: -2i adds 6.02 dB and turns
    // -20 degrees into -110.
    const SampledResponse predicted =
        PredictedResponse::predict(measured, {Complex(0.5, 0.0), Complex(2.0, 0.0), Complex(0.0, -2.0)});
    EXPECT_NEAR(predicted.levels[0], 80.0 - 6.0206, 1e-4);
    EXPECT_TRUE(std::isnan(predicted.levels[1]));
    EXPECT_NEAR(predicted.levels[2], 70.0 + 6.0206, 1e-4);
    EXPECT_NEAR(predicted.phases[0], 10.0, 1e-9);
    EXPECT_NEAR(predicted.phases[2], -110.0, 1e-9);
    // One factor for three points is refused, as there must be one for each point.
    EXPECT_THROW(PredictedResponse::predict(measured, {Complex(1.0, 0.0)}), std::invalid_argument);
}

TEST(SummedResponse, AddsPressuresWithTheirPhases)
{
    SampledResponse a;
    a.levels.assign(4, 80.0);
    a.phases = {0.0, 0.0, 90.0, std::nan("")};
    SampledResponse b = a;
    // Against a, the four points are in phase, opposite, opposite again (90 and -90) and without a
    // phase on one side.
    b.phases = {0.0, 180.0, -90.0, 0.0};
    const std::vector<Complex> unity(4, Complex(1.0, 0.0));
    const SummedResponse::Result sum = SummedResponse::sum({{0, &a, unity}, {1, &b, unity}});
    ASSERT_TRUE(sum);
    EXPECT_NEAR(sum.sum.levels[0], 86.0206, 1e-4); // in phase: +6 dB
    EXPECT_LT(sum.sum.levels[1], -100.0);          // opposite: they cancel
    EXPECT_LT(sum.sum.levels[2], -100.0);
    EXPECT_TRUE(std::isnan(sum.sum.levels[3]));    // one contributor has no phase there

    // Inverting one output through its processing turns cancellation into addition.
    const std::vector<Complex> inverted(4, Complex(-1.0, 0.0));
    const SummedResponse::Result flipped = SummedResponse::sum({{0, &a, unity}, {1, &b, inverted}});
    EXPECT_NEAR(flipped.sum.levels[1], 86.0206, 1e-4);
}

TEST(SummedResponse, RefusesAMeasurementWithoutPhase)
{
    SampledResponse withPhase;
    withPhase.levels.assign(4, 80.0);
    withPhase.phases.assign(4, 0.0);
    SampledResponse levelsOnly;
    levelsOnly.levels.assign(4, 80.0);
    const std::vector<Complex> unity(4, Complex(1.0, 0.0));
    const SummedResponse::Result result = SummedResponse::sum({{0, &withPhase, unity}, {5, &levelsOnly, unity}});
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, SummedResponse::Error::MissingPhase);
    // The result names the output that lacks phase, and describe() shows it to the user by its
    // label.
    EXPECT_EQ(result.output, 5);
    EXPECT_TRUE(result.sum.levels.empty());
    EXPECT_NE(SummedResponse::describe(result).find("3R"), std::string::npos);
    // Nothing to add is a failure too, not a silent sum.
    EXPECT_FALSE(SummedResponse::sum({}));
}

TEST(TimeAlignment, DelaysEveryCloserSpeakerToTheFarthest)
{
    TimeAlignment::Distances distances{};
    distances[0] = 120.0; // tweeter
    distances[2] = 105.0; // mid
    distances[4] = 154.0; // woofer, farthest
    const TimeAlignment::Result result = TimeAlignment::delays(distances);
    ASSERT_TRUE(result) << result.error;
    // The farthest speaker gets a step of 0, which differs from no step at all, the result for an
    // output without a distance.
    EXPECT_EQ(result.steps[4], 0);
    EXPECT_EQ(result.steps[0], 50);                              // 34 cm = 1.00 ms = 50 steps
    // (154 - 105) / 34 is 1.441 ms, or 72.06 steps of 0.02 ms, rounded to 72.
    EXPECT_EQ(result.steps[2], static_cast<int>(std::lround(49.0 / 34.0 / 0.02))); // 1.44 ms
    EXPECT_FALSE(result.steps[1]);                               // no distance: left alone
}

TEST(TimeAlignment, RefusesDistancesTheDspCannotFollow)
{
    struct Case {
        double near;
        double far;
        const char* words;
    };
    // In the last case both distances are allowed, but 690 cm apart would need about 20.3 ms.
    for (const Case c : {Case{-1.0, 100.0, "between 0 and 2000"}, Case{std::nan(""), 100.0, "between 0 and 2000"},
                         Case{10.0, 2500.0, "between 0 and 2000"}, Case{10.0, 700.0, "at most 20 ms"}}) {
        TimeAlignment::Distances distances{};
        distances[6] = c.near;
        distances[7] = c.far;
        const TimeAlignment::Result result = TimeAlignment::delays(distances);
        EXPECT_FALSE(result) << c.near << " " << c.far;
        EXPECT_NE(result.error.find(c.words), std::string::npos) << result.error;
        // One bad distance refuses the whole set, so the valid speaker gets no delay either.
        EXPECT_FALSE(result.steps[6]);
        EXPECT_FALSE(result.steps[7]);
    }
    // 680 cm apart is exactly 20 ms, still possible.
    TimeAlignment::Distances edge{};
    // A distance of zero is a real value, unlike an entry left unset.
    edge[0] = 0.0;
    edge[1] = 680.0;
    const TimeAlignment::Result result = TimeAlignment::delays(edge);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.steps[0], 1000);
    EXPECT_FALSE(TimeAlignment::delays(TimeAlignment::Distances{}));
}

} // namespace
} // namespace korvell
