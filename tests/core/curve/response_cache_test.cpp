#include "core/curve/response_cache.h"
#include "core/filters/filters.h"
#include "core/store/data_center.h"
#include "core/store/slope_order.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace korvell {
namespace {

class ResponseCacheTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        DataCenter::restoreDefaults();
        ResponseCache::reset();
    }
    void TearDown() override
    {
        DataCenter::restoreDefaults();
        ResponseCache::reset();
    }

    static EqualizerModel& band(int channel, int index) { return DataCenter::activeMode.equalizers[channel][index]; }

    static int loudestPoint()
    {
        const auto& pairs = ResponseCache::freqGainPairs();
        return static_cast<int>(std::max_element(pairs.begin(), pairs.end(),
                                                 [](const FreqGain& a, const FreqGain& b) { return a.gain < b.gain; }) -
                                pairs.begin());
    }
};

TEST_F(ResponseCacheTest, GridRunsFromTwentyHertzToTwentyKilohertz)
{
    const ComplexVector& freqs = ResponseCache::FREQS();
    ASSERT_EQ(freqs.size(), 1024u);
    ASSERT_EQ(ResponseCache::W().size(), 1024u);
    EXPECT_NEAR(freqs[0].real(), 20.0, 1e-9);
    EXPECT_NEAR(freqs[1023].real(), 20000.0, 1e-6);
    EXPECT_NEAR(freqs[512].real() / freqs[511].real(), std::pow(1000.0, 1.0 / 1023.0), 1e-12);
    EXPECT_NEAR(ResponseCache::W()[0].real(), filters::kTwoPi * 20.0 / filters::kSampleRate, 1e-15);
    ASSERT_EQ(ResponseCache::freqGainPairs().size(), 1024u);
    EXPECT_EQ(ResponseCache::freqGainPairs()[7].frequency, freqs[7].real());
    EXPECT_EQ(ResponseCache::filters().size(), 38u);
}

TEST_F(ResponseCacheTest, DefaultChannelIsFlat)
{
    ResponseCache::initFilters();
    for (const FreqGain& pair : ResponseCache::freqGainPairs())
        EXPECT_NEAR(pair.gain, 0.0, 1e-4) << pair.frequency;
}

TEST_F(ResponseCacheTest, SingleBandPeaksAtItsCentre)
{
    DataCenter::currentChannel = 4;
    band(4, 19) = {1, 600, 1000, 10}; // +6 dB, Q 1.0 at 1 kHz
    ResponseCache::initFilters();
    const int peak = loudestPoint();
    const double peakHz = ResponseCache::freqGainPairs()[peak].frequency;
    EXPECT_NEAR(peakHz, 1000.0, 1000.0 * 0.004) << "the grid point nearest 1 kHz";
    EXPECT_NEAR(ResponseCache::freqGainPairs()[peak].gain, 6.0, 0.001);

    // Another channel does not see that band.
    DataCenter::currentChannel = 5;
    ResponseCache::initFilters();
    EXPECT_NEAR(ResponseCache::freqGainPairs()[peak].gain, 0.0, 1e-4);
}

// |H|² of a digital Butterworth design with pre-warping, in closed form:
// 1 / (1 + (tan(w/2) / tan(wc/2))^(±2n)).
double butterworthDecibels(bool high, int order, double cutoff, double hertz)
{
    const double ratio =
        std::tan(filters::kPi * hertz / filters::kSampleRate) / std::tan(filters::kPi * cutoff / filters::kSampleRate);
    return -10.0 * std::log10(1.0 + std::pow(ratio, (high ? -2.0 : 2.0) * order));
}

TEST_F(ResponseCacheTest, EverySlopeIsDrawnWithItsRealOrder)
{
    const struct {
        int slope;
        int order;
    } slopes[] = {{-6, 1}, {-12, 2}, {-18, 3}, {-24, 4}, {-30, 5}, {-36, 6}, {-48, 8}};
    for (const auto& slope : slopes)
        for (int corner : {20, 80, 1000, 20000}) {
            SCOPED_TRACE(testing::Message() << slope.slope << " dB/oct at " << corner << " Hz");
            for (bool high : {true, false}) {
                CrossOverModel& crossOver = DataCenter::activeMode.crossOvers[0];
                crossOver =
                    high ? CrossOverModel{corner, slope.slope, 20000, 0} : CrossOverModel{20, 0, corner, slope.slope};
                ResponseCache::initFilters();
                int compared = 0;
                for (const FreqGain& pair : ResponseCache::freqGainPairs()) {
                    const double expected = butterworthDecibels(high, slope.order, corner, pair.frequency);
                    if (expected < -120.0)
                        continue;
                    ++compared;
                    ASSERT_NEAR(pair.gain, expected, 0.01) << (high ? "high" : "low") << "-pass at " << pair.frequency;
                }
                EXPECT_GT(compared, 100);
            }
        }
    DataCenter::activeMode.crossOvers[0] = {200, -7, 20000, 0}; // not a slope: flat
    ResponseCache::initFilters();
    EXPECT_NEAR(ResponseCache::freqGainPairs()[0].gain, 0.0, 1e-4);
}

// The cached evaluation must give the numbers of the straightforward formulas.
TEST_F(ResponseCacheTest, MatchesTheStraightforwardFormulas)
{
    DataCenter::currentChannel = 9;
    for (int i = 0; i < kBandCount; ++i)
        band(9, i) = {1, -3000 + 113 * i, 20 + 557 * i, 1 + 3 * i};
    DataCenter::activeMode.crossOvers[9] = {85, -18, 7300, -48};
    ResponseCache::initFilters();

    const ComplexVector& w = ResponseCache::W();
    std::vector<ComplexVector> expected;
    for (int i = 0; i < kBandCount; ++i) {
        const EqualizerModel& b = band(9, i);
        const TransferFunction tf = filters::peekFilter(b.frequency, b.qValue / 10.0 + 1e-6, b.gain / 100.0 + 1e-6);
        expected.push_back(filters::freqz(tf.b, tf.a, w));
    }
    expected.push_back(filters::sosfreqz(filters::zpk2sos(filters::highpassZpk(slopeOrder(-18), 85)), w));
    expected.push_back(filters::sosfreqz(filters::zpk2sos(filters::lowpassZpk(slopeOrder(-48), 7300)), w));

    for (int slot = 0; slot < ResponseCache::kSlotCount; ++slot)
        for (int i = 0; i < ResponseCache::kPointCount; ++i) {
            const Complex actual = ResponseCache::filters()[slot][i];
            ASSERT_NEAR(std::abs(actual - expected[slot][i]), 0.0, 1e-12 * std::max(1.0, std::abs(expected[slot][i])))
                << "slot " << slot << " point " << i;
        }

    const std::vector<double> total = filters::db(filters::complexArrayProd(expected));
    for (int i = 0; i < ResponseCache::kPointCount; ++i)
        ASSERT_NEAR(ResponseCache::freqGainPairs()[i].gain, total[i], 1e-9) << i;
}

TEST_F(ResponseCacheTest, SingleEditsMatchAFullRecomputation)
{
    ResponseCache::initFilters();
    ResponseCache::changePeekFilter(12, 315, -4.5, 2.5);
    ResponseCache::changePassFilter(PassFilterKind::Low, 2, 4000);
    ResponseCache::changePassFilter(PassFilterKind::High, 3, 60);
    const auto edited = ResponseCache::freqGainPairs();

    band(0, 12) = {1, -450, 315, 25};
    DataCenter::activeMode.crossOvers[0] = {60, -18, 4000, -12};
    ResponseCache::reset();
    ResponseCache::initFilters();
    EXPECT_EQ(ResponseCache::freqGainPairs(), edited);

    // A band outside 0…35 changes nothing.
    ResponseCache::changePeekFilter(36, 1000, 6.0, 1.0);
    EXPECT_EQ(ResponseCache::freqGainPairs(), edited);
}

// A drag changes one band many times in a row and keeps the product of the
// other filters; whatever else changes in between must reach the curve.
TEST_F(ResponseCacheTest, RepeatedEditsOfOneBandFollowEveryOtherChange)
{
    for (int i = 0; i < kBandCount; ++i)
        band(0, i) = {1, -600 + 40 * i, 25 + 530 * i, 7 + i};
    ResponseCache::initFilters();
    const auto steps = [](int band, int from) {
        for (int step = 0; step < 5; ++step)
            ResponseCache::changePeekFilter(band, from + 37 * step, -4.0 + step, 1.5);
    };
    steps(3, 700);
    ResponseCache::changePeekFilter(20, 5000, 7.5, 3.0);
    steps(3, 900); // the kept product must now hold the other band
    ResponseCache::changePassFilter(PassFilterKind::High, 4, 150);
    steps(3, 1100); // and the new high-pass
    const std::vector<FreqGain> dragged = ResponseCache::freqGainPairs();
    const ComplexVector draggedBand = ResponseCache::filters()[3];

    band(0, 3) = {1, 0, 1100 + 37 * 4, 15}; // the last step: 0 dB at 1248 Hz, Q 1.5
    band(0, 20) = {1, 750, 5000, 30};
    DataCenter::activeMode.crossOvers[0].highFrequency = 150;
    DataCenter::activeMode.crossOvers[0].highSlope = -24;
    ResponseCache::reset();
    ResponseCache::initFilters();
    for (int i = 0; i < ResponseCache::kPointCount; ++i)
        ASSERT_NEAR(dragged[i].gain, ResponseCache::freqGainPairs()[i].gain, 1e-9) << i;
    // The complex response read afterwards is the last edit's.
    for (int i = 0; i < ResponseCache::kPointCount; ++i)
        ASSERT_NEAR(std::abs(draggedBand[i] - ResponseCache::filters()[3][i]), 0.0, 1e-12) << i;
}

} // namespace
} // namespace korvell

namespace korvell {
namespace {

// Any output's curve comes from the store without disturbing the cache; the
// current output's is exactly the cache's.
TEST(ResponseOfAnOutput, ComesFromTheStoreAndLeavesTheCacheAlone)
{
    DataCenter::restoreDefaults();
    ResponseCache::reset();
    DataCenter::currentChannel = 2;
    DataCenter::activeMode.equalizers[2][5] = {1, 600, 1000, 10};
    DataCenter::activeMode.crossOvers[2].highSlope = -12;
    DataCenter::activeMode.crossOvers[2].highFrequency = 100;
    DataCenter::activeMode.equalizers[7][3] = {1, -900, 4000, 20};
    ResponseCache::initFilters();
    const std::vector<FreqGain> before = ResponseCache::freqGainPairs();

    const std::vector<double> current = ResponseCache::responseOf(2);
    ASSERT_EQ(current.size(), before.size());
    for (std::size_t i = 0; i < current.size(); ++i)
        EXPECT_EQ(current[i], before[i].gain) << i;

    const std::vector<double> other = ResponseCache::responseOf(7);
    ASSERT_EQ(other.size(), 1024u);
    const auto dip = std::min_element(other.begin(), other.end());
    EXPECT_NEAR(*dip, -9.0, 0.05);
    EXPECT_NEAR(ResponseCache::FREQS()[static_cast<std::size_t>(dip - other.begin())].real(), 4000, 40);
    EXPECT_NEAR(other.front(), 0.0, 1e-3); // output 7 has no high-pass
    EXPECT_EQ(ResponseCache::freqGainPairs(), before);

    EXPECT_TRUE(ResponseCache::responseOf(-1).empty());
    EXPECT_TRUE(ResponseCache::responseOf(16).empty());
    DataCenter::restoreDefaults();
    ResponseCache::reset();
}

} // namespace
} // namespace korvell
