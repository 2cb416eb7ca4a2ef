#include "core/measurement/auto_eq.h"
#include "core/measurement/band_magnitude.h"
#include "core/measurement/curve_grid.h"
#include "core/measurement/dsp_band_limits.h"
#include "core/measurement/output_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace korvell {
namespace {

const std::vector<double>& grid()
{
    return CurveGrid::frequencies();
}

// A measured speaker made from a known set of peaking filters (gains −12 …
// +6 dB, Q 0.5 … 6, anywhere in 30 Hz … 16 kHz) on a flat 80 dB response,
// plus up to ±0.5 dB of random ripple at every point.
std::vector<double> generatedLevels(unsigned seed, int filterCount)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> logFrequency(std::log(30.0), std::log(16000.0));
    std::uniform_real_distribution<double> gain(-12.0, 6.0);
    std::uniform_real_distribution<double> logQ(std::log(0.5), std::log(6.0));
    std::uniform_real_distribution<double> ripple(-0.5, 0.5);
    std::vector<BandSetting> filters;
    for (int k = 0; k < filterCount; ++k)
        filters.push_back({std::exp(logFrequency(random)), gain(random), std::exp(logQ(random))});
    const std::vector<Complex> response = OutputResponse::bands(filters, grid());
    std::vector<double> levels;
    for (const Complex& h : response)
        levels.push_back(80.0 + 20.0 * std::log10(std::abs(h)) + ripple(random));
    return levels;
}

AutoEq::Problem problemFor(std::vector<double> levels, double maxBoost)
{
    AutoEq::Problem problem;
    problem.grid = &grid();
    problem.measured.levels = std::move(levels);
    problem.target.assign(grid().size(), 0.0);
    problem.fixedDb.assign(grid().size(), 0.0);
    problem.currentBandsDb.assign(grid().size(), 0.0);
    problem.options.lowHz = 30.0;
    problem.options.highHz = 16000.0;
    problem.options.maxBoostDb = maxBoost;
    return problem;
}

// RMS over 30 Hz … 16 kHz after the best level offset, from the complex
// responses of the proposed bands: checks the fit's own figure independently.
double independentRms(const std::vector<double>& measured, const std::vector<BandSetting>& bands)
{
    const std::vector<Complex> response = OutputResponse::bands(bands, grid());
    std::vector<double> error;
    for (std::size_t i = 0; i < grid().size(); ++i)
        if (grid()[i] >= 30.0 && grid()[i] <= 16000.0)
            error.push_back(measured[i] + 20.0 * std::log10(std::abs(response[i])));
    double mean = 0.0;
    for (double e : error)
        mean += e / error.size();
    double sum = 0.0;
    for (double e : error)
        sum += (e - mean) * (e - mean);
    return std::sqrt(sum / error.size());
}

struct QualityCase {
    double maxBoost;
    double limit;
};

class AutoEqQuality : public testing::TestWithParam<QualityCase> {};

TEST_P(AutoEqQuality, BringsGeneratedMeasurementsBelowTheErrorTarget)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        for (const int filterCount : {8, 20}) {
            const std::vector<double> measured = generatedLevels(seed, filterCount);
            AutoEq::Problem problem = problemFor(measured, GetParam().maxBoost);
            // The optimiser's quality with each band held to the largest boost:
            // these speakers have dips deeper than +6 dB can fill, which the
            // limit on the bands' sum leaves partly unfilled on purpose.
            problem.options.limitSummedBoost = GetParam().maxBoost == 0.0;
            const AutoEqResult result = AutoEq::fit(problem);
            ASSERT_TRUE(result) << result.error;
            const double rms = independentRms(measured, result.bands);
            EXPECT_LT(rms, GetParam().limit) << "seed " << seed << ", " << filterCount << " filters";
            EXPECT_NEAR(result.rmsAfter, rms, 0.01);
            EXPECT_GT(result.rmsBefore, 1.0);
            for (const BandSetting& band : result.bands) {
                EXPECT_TRUE(DspBandLimits::fits(band)) << DspBandLimits::problem(band);
                EXPECT_LE(band.gain, GetParam().maxBoost);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boosts, AutoEqQuality,
                         testing::Values(QualityCase{6.0, 0.6}, // boosts up to +6 dB allowed
                                         QualityCase{0.0, 1.5}  // cuts only
                                         ));

TEST(AutoEq, KeepsEveryBandWithinTheChosenLimits)
{
    AutoEq::Problem problem = problemFor(generatedLevels(11, 20), 3.0);
    problem.options.bands = 5;
    problem.options.minQ = 1.0;
    problem.options.maxQ = 4.0;
    problem.options.lowHz = 100.0;
    problem.options.highHz = 5000.0;
    const AutoEqResult result = AutoEq::fit(problem);
    ASSERT_TRUE(result) << result.error;
    ASSERT_FALSE(result.bands.empty());
    EXPECT_LE(result.bands.size(), 5u);
    for (const BandSetting& band : result.bands) {
        EXPECT_TRUE(DspBandLimits::fits(band)) << DspBandLimits::problem(band);
        EXPECT_LE(band.gain, 3.0);
        EXPECT_GE(band.q, 1.0);
        EXPECT_LE(band.q, 4.0);
        EXPECT_GE(band.frequency, 100.0);
        EXPECT_LE(band.frequency, 5000.0);
    }
    EXPECT_LT(result.rmsAfter, result.rmsBefore);
}

TEST(AutoEq, CutsOnlyNeverBoostsEvenIntoADeepNarrowDip)
{
    std::vector<double> levels(grid().size(), 80.0);
    const BandMagnitude magnitude(grid());
    std::vector<double> dip(grid().size());
    magnitude.levels({1000.0, -25.0, 8.0}, dip.data());
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] += dip[i];
    const AutoEqResult result = AutoEq::fit(problemFor(levels, 0.0));
    ASSERT_TRUE(result) << result.error;
    for (const BandSetting& band : result.bands)
        EXPECT_LT(band.gain, 0.0);
}

// A woofer that rolls off below 40 Hz: every band could each fill the hole up
// to the largest boost, but stacked side by side they would add up far beyond
// it. The proposed bands together must stay within the limit at every
// frequency, checked here on a grid eight times finer than the fit's.
TEST(AutoEq, BandsTogetherNeverBoostBeyondTheLargestBoost)
{
    std::vector<double> generated = generatedLevels(5, 8);
    struct Case {
        double maxBoost;
        double lowHz;
    };
    for (const Case c : {Case{3.0, 20.0}, Case{6.0, 20.0}, Case{1.5, 25.0}}) {
        std::vector<double> levels(grid().size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            // Fourth-order high-pass at 40 Hz, 24 dB per octave below it, on a lumpy response.
            const double ratio = grid()[i] / 40.0;
            levels[i] = generated[i] - 10.0 * std::log10(1.0 + std::pow(ratio, -8.0));
        }
        AutoEq::Problem problem = problemFor(levels, c.maxBoost);
        problem.options.lowHz = c.lowHz;
        problem.options.highHz = 20000.0;
        const AutoEqResult result = AutoEq::fit(problem);
        ASSERT_TRUE(result) << result.error;
        EXPECT_LT(result.rmsAfter, result.rmsBefore);

        std::vector<double> fine;
        for (std::size_t i = 0; i + 1 < grid().size(); ++i)
            for (int step = 0; step < 8; ++step)
                fine.push_back(grid()[i] * std::pow(grid()[i + 1] / grid()[i], step / 8.0));
        const std::vector<Complex> response = OutputResponse::bands(result.bands, fine);
        double highest = -100.0, at = 0.0;
        for (std::size_t i = 0; i < fine.size(); ++i) {
            const double level = 20.0 * std::log10(std::abs(response[i]));
            if (level > highest) {
                highest = level;
                at = fine[i];
            }
        }
        EXPECT_LE(highest, c.maxBoost + 0.005) << "limit " << c.maxBoost << " dB, " << highest << " dB at " << at
                                               << " Hz from " << result.bands.size() << " bands";
    }
}

TEST(AutoEq, CountsTheOutputsBandsAndProcessingAsTheyAre)
{
    // The output already corrects the speaker exactly: nothing is left to fit.
    const std::vector<double> measured = generatedLevels(5, 12);
    AutoEq::Problem problem = problemFor(measured, 6.0);
    std::vector<double> flat(grid().size(), 80.0);
    for (std::size_t i = 0; i < grid().size(); ++i)
        problem.currentBandsDb[i] = flat[i] - measured[i];
    const AutoEqResult corrected = AutoEq::fit(problem);
    ASSERT_TRUE(corrected) << corrected.error;
    EXPECT_LT(corrected.rmsBefore, 0.01);

    // A crossover in the fixed processing is part of what the bands must meet.
    AutoEq::Problem withCrossOver = problemFor(std::vector<double>(grid().size(), 80.0), 0.0);
    CrossOverModel crossOver;
    crossOver.highFrequency = 200;
    crossOver.highSlope = -12;
    const std::vector<Complex> highPass = OutputResponse::crossOver(crossOver, grid());
    for (std::size_t i = 0; i < grid().size(); ++i)
        withCrossOver.fixedDb[i] = 20.0 * std::log10(std::abs(highPass[i]));
    withCrossOver.options.lowHz = 30.0;
    const AutoEqResult fitted = AutoEq::fit(withCrossOver);
    ASSERT_TRUE(fitted) << fitted.error;
    EXPECT_GT(fitted.rmsBefore, 5.0);
    // The prediction includes the high-pass: far below it the level is low.
    EXPECT_LT(fitted.predicted[0], fitted.predicted[grid().size() - 1]);
}

TEST(AutoEq, RefusesOptionsItCannotHonour)
{
    struct Case {
        const char* what;
        void (*change)(AutoEq::Problem&);
        const char* words;
    };
    const Case cases[] = {
        {"no bands", [](AutoEq::Problem& p) { p.options.bands = 0; }, "bands"},
        {"37 bands", [](AutoEq::Problem& p) { p.options.bands = 37; }, "bands"},
        {"boost above 6", [](AutoEq::Problem& p) { p.options.maxBoostDb = 6.5; }, "boost"},
        {"negative boost", [](AutoEq::Problem& p) { p.options.maxBoostDb = -1.0; }, "boost"},
        {"Q below the DSP's", [](AutoEq::Problem& p) { p.options.minQ = 0.05; }, "Q range"},
        {"Q above the DSP's", [](AutoEq::Problem& p) { p.options.maxQ = 12.0; }, "Q range"},
        {"Q range upside down", [](AutoEq::Problem& p) { p.options.minQ = 5.0, p.options.maxQ = 2.0; }, "Q range"},
        {"range upside down", [](AutoEq::Problem& p) { p.options.lowHz = 5000.0, p.options.highHz = 100.0; }, "range"},
        {"range not measured",
         [](AutoEq::Problem& p) {
             for (std::size_t i = 0; i < p.measured.levels.size(); ++i)
                 if (grid()[i] > 25.0)
                     p.measured.levels[i] = std::nan("");
         },
         "covers too little"},
        {"wrong grid", [](AutoEq::Problem& p) { p.target.pop_back(); }, "same grid"},
    };
    for (const Case& c : cases) {
        AutoEq::Problem problem = problemFor(generatedLevels(3, 8), 0.0);
        c.change(problem);
        const AutoEqResult result = AutoEq::fit(problem);
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(result.error.find(c.words), std::string::npos) << c.what << ": " << result.error;
        EXPECT_TRUE(result.bands.empty()) << c.what;
    }
}

TEST(AutoEq, FitsOnlyWhereTheMeasurementReaches)
{
    std::vector<double> levels = generatedLevels(9, 10);
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (grid()[i] < 200.0 || grid()[i] > 8000.0)
            levels[i] = std::nan("");
    const AutoEqResult result = AutoEq::fit(problemFor(levels, 6.0));
    ASSERT_TRUE(result) << result.error;
    EXPECT_GE(result.lowHz, 200.0);
    EXPECT_LE(result.highHz, 8000.0);
    for (const BandSetting& band : result.bands) {
        EXPECT_GE(band.frequency, 200.0);
        EXPECT_LE(band.frequency, 8000.0);
    }
    EXPECT_TRUE(std::isnan(result.predicted.front()));
    EXPECT_TRUE(std::isnan(result.predicted.back()));
}

} // namespace
} // namespace korvell
