/*
 * Checks a real-time analyser against signals whose band levels can be worked out beforehand:
 * sines, looped noise, silence and broken samples. Helpers build a signal, push it and find the
 * band to look at, and the tests compare the levels from reading() with calculated values. The
 * averaging tests depend on the order of their pushes, since average and peaks carry over from one
 * push to the next. Settings that cannot work must be refused by the constructor and by
 * applySettings alike.
 */
#include "core/rta/periodic_noise.h"
#include "core/rta/real_time_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace korvell {
namespace {

// The rate of the generated signals. The measuring tests leave the analyser's own rate at its
// default, and a sine lands in its band only if the two agree.
constexpr int kRate = 48000;

// The phase starts at 0 in each call. At 1 kHz a period is 48 samples, so 0.5 s (24000 samples)
// holds whole periods and the next 1 kHz sine joins on without a jump in phase.
std::vector<float> sine(double frequency, double amplitude, double seconds)
{
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / kRate));
    return out;
}

// Plays a noise loop for the given time.
void play(RealTimeAnalyzer& rta, const std::vector<float>& loop, double seconds)
{
    auto left = static_cast<std::size_t>(seconds * kRate);
    while (left > 0) {
        // The loop restarts from its beginning and the last piece may be shorter: 20 s of a loop
        // of 262144 samples are three whole passes and 173568 samples. An empty loop would never
        // end, as n would stay 0.
        const std::size_t n = std::min(left, loop.size());
        rta.push(std::span<const float>(loop.data(), n));
        left -= n;
    }
}

// Distance is measured as a ratio, to suit bands spaced evenly in octaves: 500 Hz and 2000 Hz are
// equally far from 1000 Hz. On a tie the lower index wins. An empty reading gives 0, which is then
// no valid index.
std::size_t bandNearest(const RtaReading& r, double frequency)
{
    std::size_t best = 0;
    for (std::size_t i = 0; i < r.centres.size(); ++i)
        if (std::abs(std::log(r.centres[i] / frequency)) < std::abs(std::log(r.centres[best] / frequency)))
            best = i;
    return best;
}

// The window of 60 s is longer than the signals pushed with these settings, 20 s at most, so
// nothing is forgotten and the level is the average over the whole signal.
RtaSettings longLinear(int bandsPerOctave, bool pinkReference = true)
{
    RtaSettings s;
    s.bandsPerOctave = bandsPerOctave;
    s.averaging = RtaAveraging::Linear;
    s.averagingSeconds = 60.0;
    s.pinkReference = pinkReference;
    return s;
}

struct SineCase {
    int bandsPerOctave;
    int fftSize;
    int bandIndex; // centre = 1000 * 2^(index / bandsPerOctave)
    double amplitude;
};

class SineLandsInItsBand : public ::testing::TestWithParam<SineCase> {};

TEST_P(SineLandsInItsBand, AtItsLevel)
{
    const SineCase c = GetParam();
    RtaSettings s = longLinear(c.bandsPerOctave);
    // The FFT size sets the bin spacing: 5.86 Hz at 8192 and 1.46 Hz at 32768. The case at 62.5 Hz
    // takes the larger size, as its third-octave band is only about 14.5 Hz wide.
    s.fftSize = c.fftSize;
    RealTimeAnalyzer rta(s);
    // This is exactly a band centre: index 11 at 3 bands per octave gives 1000 * 2^(11/3), about
    // 12.7 kHz, and index -12 gives 62.5 Hz.
    const double frequency = 1000.0 * std::exp2(static_cast<double>(c.bandIndex) / c.bandsPerOctave);
    const auto samples = sine(frequency, c.amplitude, 2.0);
    rta.push(samples);
    const RtaReading r = rta.reading();
    ASSERT_FALSE(r.empty());
    // Both neighbours are read below, so a case must not choose the first or last band.
    const std::size_t band = bandNearest(r, frequency);
    EXPECT_NEAR(r.centres[band], frequency, 1e-6 * frequency);
    // A sine of amplitude 1 reads 0 dB, so one of 0.25 is expected at -12.04 dB.
    EXPECT_NEAR(r.levels[band], 20.0 * std::log10(c.amplitude), 0.5) << frequency << " Hz";
    // Its neighbours are far below: the sine is not smeared across bands.
    EXPECT_LT(r.levels[band - 1], r.levels[band] - 10.0);
    EXPECT_LT(r.levels[band + 1], r.levels[band] - 10.0);
    EXPECT_EQ(std::max_element(r.levels.begin(), r.levels.end()) - r.levels.begin(), static_cast<long>(band));
}

INSTANTIATE_TEST_SUITE_P(Bands, SineLandsInItsBand,
                         ::testing::Values(SineCase{3, 8192, 0, 0.5}, SineCase{3, 8192, 11, 1.0},
                                           SineCase{3, 32768, -12, 0.25}, SineCase{6, 8192, 7, 0.1},
                                           SineCase{12, 8192, 12, 0.5}, SineCase{24, 8192, 48, 0.5},
                                           SineCase{24, 16384, 10, 0.01}));

// An empty vector gives 0 / 0, which is NaN, so callers need at least one value.
double mean(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// Least-squares slope of level over octaves, in dB per octave, for bands within lo ... hi.
double slopePerOctave(const RtaReading& r, double lo, double hi, std::vector<double>* residuals = nullptr)
{
    std::vector<double> x, y;
    for (std::size_t i = 0; i < r.centres.size(); ++i) {
        if (r.centres[i] >= lo && r.centres[i] <= hi) {
            // Log base 2 makes one unit of x an octave, so the slope comes out per octave.
            x.push_back(std::log2(r.centres[i]));
            y.push_back(r.levels[i]);
        }
    }
    const double mx = mean(x), my = mean(y);
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    // At least two bands with different centres must lie in the range, or sxx is 0 and there is no
    // slope.
    const double slope = sxy / sxx;
    if (residuals)
        for (std::size_t i = 0; i < x.size(); ++i)
            residuals->push_back(y[i] - (my + slope * (x[i] - mx)));
    return slope;
}

TEST(RealTimeAnalyzer, PinkNoiseReadsFlatFrom31HzTo16kHz)
{
    // The loop lasts about 5.5 s, so 20 s play it more than three times. Pink noise has equal
    // power in each octave, so bands of equal width in octaves should read alike.
    const auto pink = PeriodicNoise::pink(1u << 18, 0.1, 7);
    for (int bandsPerOctave : {3, 12}) {
        RealTimeAnalyzer rta(longLinear(bandsPerOctave));
        play(rta, pink, 20.0);
        const RtaReading r = rta.reading();
        std::vector<double> inRange;
        // The limits lie just outside the centres 31.25 Hz and 16000 Hz, so rounding cannot drop
        // those two.
        for (std::size_t i = 0; i < r.centres.size(); ++i)
            if (r.centres[i] >= 31.0 && r.centres[i] <= 16100.0)
                inRange.push_back(r.levels[i]);
        // The target is the mean of the bands themselves, so this checks flatness and not the
        // absolute level.
        const double average = mean(inRange);
        for (std::size_t i = 0; i < r.centres.size(); ++i) {
            if (r.centres[i] >= 31.0 && r.centres[i] <= 16100.0) {
                EXPECT_NEAR(r.levels[i], average, 1.0) << "1/" << bandsPerOctave << " at " << r.centres[i] << " Hz";
            }
        }
    }
}

// White noise has equal power per hertz and a band doubles its width with each octave, which adds
// 10 * log10(2) = 3.01 dB. Without the pink reference the slope is 0.
TEST(RealTimeAnalyzer, WhiteNoiseRisesThreeDbPerOctaveAndReadsFlatPerHertz)
{
    const auto white = PeriodicNoise::white(1u << 18, 0.1, 3);
    struct Case {
        bool pinkReference;
        double slope;
    };
    for (const Case c : {Case{true, 3.01}, Case{false, 0.0}}) {
        RealTimeAnalyzer rta(longLinear(3, c.pinkReference));
        play(rta, white, 10.0);
        // A slope can be right while single bands are off, so each band must also lie within 1 dB
        // of the fitted line.
        std::vector<double> residuals;
        EXPECT_NEAR(slopePerOctave(rta.reading(), 100.0, 16100.0, &residuals), c.slope, 0.15);
        for (double d : residuals)
            EXPECT_NEAR(d, 0.0, 1.0);
    }
}

TEST(RealTimeAnalyzer, ExponentialAverageFollowsItsTimeConstant)
{
    RtaSettings s;
    s.averaging = RtaAveraging::Exponential;
    s.averagingSeconds = 0.5;
    RealTimeAnalyzer rta(s);
    // Three seconds are six time constants, so what the average held at the start has a weight of
    // only exp(-6), about 0.25 %.
    rta.push(sine(1000.0, 1.0, 3.0));
    const std::size_t band = bandNearest(rta.reading(), 1000.0);
    EXPECT_NEAR(rta.reading().levels[band], 0.0, 0.5);
    // Down 20 dB: after one time constant the power has moved 63 % of the way.
    rta.push(sine(1000.0, 0.1, 0.5));
    // The power falls from 1 towards 0.01: 0.01 + 0.99 * 0.368 = 0.374, or -4.27 dB.
    const double expected = 10.0 * std::log10(0.01 + (1.0 - 0.01) * std::exp(-1.0));
    EXPECT_NEAR(rta.reading().levels[band], expected, 0.6);
    rta.push(sine(1000.0, 0.1, 5.0));
    EXPECT_NEAR(rta.reading().levels[band], -20.0, 0.5);
    // The peak still holds the loud start until it is reset.
    EXPECT_NEAR(rta.reading().peaks[band], 0.0, 0.5);
    // The average has settled at -20 dB by now. A reset while it was still falling would catch a
    // higher peak.
    rta.resetPeaks();
    rta.push(sine(1000.0, 0.1, 0.2));
    EXPECT_NEAR(rta.reading().peaks[band], -20.0, 0.5);
}

TEST(RealTimeAnalyzer, LinearAverageForgetsWhatIsOlderThanItsWindow)
{
    RtaSettings s;
    s.averaging = RtaAveraging::Linear;
    s.averagingSeconds = 1.0;
    RealTimeAnalyzer rta(s);
    rta.push(sine(1000.0, 1.0, 2.0));
    const std::size_t band = bandNearest(rta.reading(), 1000.0);
    // Half a window of quiet: about the mean of equal shares of 0 dB and -40 dB
    // power, a little more as the blocks across the change still hold loud samples.
    rta.push(sine(1000.0, 0.01, 0.5));
    // Equal shares give (1 + 0.0001) / 2, or -3.01 dB, so the accepted range runs from -3.21 to
    // -1.5 dB.
    EXPECT_GT(rta.reading().levels[band], 10.0 * std::log10(0.5) - 0.2);
    EXPECT_LT(rta.reading().levels[band], -1.5);
    // A window and a block later nothing of the loud part is left; an
    // exponential average of the same time would still read -5 dB.
    rta.push(sine(1000.0, 0.01, 0.7));
    // There have been 1.2 s of quiet in all. An exponential average would still hold exp(-1.2) =
    // 0.30 of the loud power, hence the -5 dB above.
    EXPECT_NEAR(rta.reading().levels[band], -40.0, 0.5);
}

TEST(RealTimeAnalyzer, UpdatesOftenEnoughForALiveDisplay)
{
    RealTimeAnalyzer rta; // defaults
    rta.push(sine(1000.0, 0.5, 1.0));
    // One second of audio: a whole first block, then one spectrum per hop.
    EXPECT_GE(rta.frames(), 15u);
}

TEST(RealTimeAnalyzer, BrokenSamplesCountAsSilence)
{
    RealTimeAnalyzer rta(longLinear(3));
    auto samples = sine(1000.0, 0.5, 1.0);
    // One NaN in a transform spreads to all of its bins, and the long average would then keep it.
    samples[100] = std::numeric_limits<float>::quiet_NaN();
    samples[5000] = std::numeric_limits<float>::infinity();
    rta.push(samples);
    const RtaReading r = rta.reading();
    for (double level : r.levels)
        ASSERT_TRUE(std::isfinite(level));
    EXPECT_NEAR(r.levels[bandNearest(r, 1000.0)], -6.02, 0.5);
}

TEST(RealTimeAnalyzer, SilenceReadsFiniteAndNothingBeforeTheFirstBlock)
{
    RealTimeAnalyzer rta;
    rta.push(std::vector<float>(100, 0.0f));
    EXPECT_TRUE(rta.reading().empty());
    rta.push(std::vector<float>(20000, 0.0f));
    const RtaReading r = rta.reading();
    ASSERT_FALSE(r.empty());
    // The logarithm of zero power is minus infinity, so the reading needs a finite floor.
    for (double level : r.levels)
        EXPECT_TRUE(std::isfinite(level) && level < -150.0);
}

TEST(RealTimeAnalyzer, NewSettingsStartANewAverage)
{
    RealTimeAnalyzer rta;
    rta.push(sine(1000.0, 0.5, 1.0));
    RtaSettings s;
    s.bandsPerOctave = 24;
    // Levels averaged for the old bands do not fit the new ones, so the reading is empty until a
    // new block has been filled.
    rta.applySettings(s);
    EXPECT_TRUE(rta.reading().empty());
    rta.push(sine(1000.0, 0.5, 1.0));
    EXPECT_EQ(rta.reading().centres.size(), rta.bands().size());
    // More than 230 bands at 24 per octave span over 9.5 octaves.
    EXPECT_GT(rta.bands().size(), 230u);
}

TEST(RtaSettings, RefusesWhatCannotWork)
{
    struct Case {
        void (*change)(RtaSettings&);
        const char* mentions;
    };
    // Each row breaks one field of the defaults, so the problem text must name that field. NaN has
    // its own row because it compares false with any limit and would slip through a check that
    // only rejects values too low or too high.
    const Case cases[] = {
        {[](RtaSettings& s) { s.fftSize = 3000; }, "FFT size"},
        {[](RtaSettings& s) { s.fftSize = 128; }, "FFT size"},
        {[](RtaSettings& s) { s.bandsPerOctave = 8; }, "1/8"},
        {[](RtaSettings& s) { s.overlap = 0.99; }, "overlap"},
        {[](RtaSettings& s) { s.overlap = std::nan(""); }, "overlap"},
        {[](RtaSettings& s) { s.averagingSeconds = 0.0; }, "averaging"},
        {[](RtaSettings& s) { s.sampleRate = 0; }, "sample rate"},
    };
    EXPECT_EQ(RtaSettings{}.problem(), "");
    for (const Case& c : cases) {
        RtaSettings s;
        c.change(s);
        EXPECT_NE(s.problem().find(c.mentions), std::string::npos) << s.problem();
        EXPECT_THROW(RealTimeAnalyzer{s}, std::invalid_argument);
        // The change is refused on a working analyser too, and the settings must be checked before
        // any of them is taken over.
        RealTimeAnalyzer rta;
        EXPECT_THROW(rta.applySettings(s), std::invalid_argument);
        EXPECT_EQ(rta.settings(), RtaSettings{}); // left as it was
    }
}

TEST(PeriodicNoise, HasItsLevelAndHearsAResponse)
{
    const auto pink = PeriodicNoise::pink(1u << 16, 0.1, 5);
    double sumSquares = 0.0;
    for (float v : pink)
        sumSquares += static_cast<double>(v) * v;
    EXPECT_NEAR(std::sqrt(sumSquares / pink.size()), 0.1, 1e-4);

    // +6 dB above 1 kHz, as a car's EQ might boost: those bands read 6 dB more
    // than through a flat response, the others the same.
    const auto flat = PeriodicNoise::pinkThrough(1u << 16, kRate, 0.1, 5, [](double) { return 0.0; });
    const auto boosted =
        PeriodicNoise::pinkThrough(1u << 16, kRate, 0.1, 5, [](double f) { return f > 1000.0 ? 6.0 : 0.0; });
    RealTimeAnalyzer a(longLinear(3)), b(longLinear(3));
    play(a, flat, 5.0);
    play(b, boosted, 5.0);
    const RtaReading ra = a.reading(), rb = b.reading();
    for (std::size_t i = 0; i < ra.centres.size(); ++i) {
        // Bands from 700 to 1500 Hz are left out, as those near the step at 1 kHz can hold boosted
        // and flat parts at once.
        if (ra.centres[i] > 1500.0) {
            EXPECT_NEAR(rb.levels[i] - ra.levels[i], 6.0, 0.2) << ra.centres[i];
        } else if (ra.centres[i] < 700.0) {
            EXPECT_NEAR(rb.levels[i] - ra.levels[i], 0.0, 0.2) << ra.centres[i];
        }
    }
}

} // namespace
} // namespace korvell
