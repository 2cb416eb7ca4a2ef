/*
 * Compares the cached frequency response with closed formulas, with a direct filter computation
 * and with what the store yields. The first group fills the cache by hand: values go into the
 * store, initFilters() computes all slots and freqGainPairs() gives the summed curve, while the
 * change functions edit single slots. The last group makes no such call and checks that the cache
 * follows the notifiers of the editors, the selection and the topic bus. Store, selection and
 * cache are shared static state, so they are put back to a known state around the tests.
 */
#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/curve/response_cache.h"
#include "core/filters/filters.h"
#include "core/history/history.h"
#include "core/models/cross_over.h"
#include "core/models/equalizer.h"
#include "core/models/history_replay.h"
#include "core/models/selection.h"
#include "core/store/data_center.h"
#include "core/store/slope_order.h"
#include "core/util/listener_handle.h"
#include "support/core/host_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace korvell {
namespace {

class ResponseCacheTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        DataCenter::restoreDefaults();
        Selection::reset();
        ResponseCache::reset();
    }
    void TearDown() override
    {
        DataCenter::restoreDefaults();
        Selection::reset();
        ResponseCache::reset();
    }

    // Writes through this reference go straight into the store and notify nobody, so the tests
    // call initFilters() afterwards.
    static EqualizerModel& band(int channel, int index) { return DataCenter::activeMode.equalizers[channel][index]; }

    // Returns the index of the highest gain. Of several equal maxima the first counts, so a
    // perfectly level curve gives 0.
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
    const ComplexVector& freqs = ResponseCache::frequencies();
    ASSERT_EQ(freqs.size(), 1024u);
    ASSERT_EQ(ResponseCache::angularFrequencies().size(), 1024u);
    EXPECT_NEAR(freqs[0].real(), 20.0, 1e-9);
    EXPECT_NEAR(freqs[1023].real(), 20000.0, 1e-6);
    // 1024 points make 1023 equal steps on a logarithmic axis that spans a factor of 1000.
    // Neighbours therefore differ by a factor of about 1.00677, or 0.68 percent.
    EXPECT_NEAR(freqs[512].real() / freqs[511].real(), std::pow(1000.0, 1.0 / 1023.0), 1e-12);
    // Angular frequencies are in radians per sample, two pi times the frequency over the sample
    // rate, as the digital filter formulas need them.
    EXPECT_NEAR(ResponseCache::angularFrequencies()[0].real(), filters::kTwoPi * 20.0 / filters::kSampleRate, 1e-15);
    ASSERT_EQ(ResponseCache::freqGainPairs().size(), 1024u);
    EXPECT_EQ(ResponseCache::freqGainPairs()[7].frequency, freqs[7].real());
    // 36 bands plus one high-pass and one low-pass.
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
    Selection::selectOutput(4);
    // The order is a flag, the gain in hundredths of a decibel, the frequency in hertz and Q in
    // tenths.
    band(4, 19) = {1, 600, 1000, 10}; // +6 dB, Q 1.0 at 1 kHz
    ResponseCache::initFilters();
    const int peak = loudestPoint();
    const double peakHz = ResponseCache::freqGainPairs()[peak].frequency;
    // The nearest grid point is at most half a step away, about 0.34 percent, which fits within
    // the 0.4 percent allowed.
    EXPECT_NEAR(peakHz, 1000.0, 1000.0 * 0.004) << "the grid point nearest 1 kHz";
    EXPECT_NEAR(ResponseCache::freqGainPairs()[peak].gain, 6.0, 0.001);

    // Another channel does not see that band.
    Selection::selectOutput(5);
    ResponseCache::initFilters();
    EXPECT_NEAR(ResponseCache::freqGainPairs()[peak].gain, 0.0, 1e-4);
}

// |H|² of a digital Butterworth design with pre-warping, in closed form:
// 1 / (1 + (tan(w/2) / tan(wc/2))^(±2n)).
double butterworthDecibels(bool high, int order, double cutoff, double hertz)
{
    // Pre-warping maps a digital frequency to the tangent of half its angle, so the ratio is taken
    // between tangents and not between the frequencies themselves.
    const double ratio =
        std::tan(filters::kPi * hertz / filters::kSampleRate) / std::tan(filters::kPi * cutoff / filters::kSampleRate);
    // A high-pass turns the sign of the exponent. At the cutoff the ratio is 1 for both kinds,
    // which gives -10 * log10(2), about -3.01 dB, whatever the order.
    return -10.0 * std::log10(1.0 + std::pow(ratio, (high ? -2.0 : 2.0) * order));
}

TEST_F(ResponseCacheTest, EverySlopeIsDrawnWithItsRealOrder)
{
    // One order is worth 6 dB per octave, so -18 needs order 3 and -48 order 8.
    const struct {
        int slope;
        int order;
    } slopes[] = {{-6, 1}, {-12, 2}, {-18, 3}, {-24, 4}, {-30, 5}, {-36, 6}, {-48, 8}};
    // The corners include both ends of the grid, where a pass filter lies almost wholly in its
    // passband or its stopband.
    for (const auto& slope : slopes)
        for (int corner : {20, 80, 1000, 20000}) {
            SCOPED_TRACE(testing::Message() << slope.slope << " dB/oct at " << corner << " Hz");
            for (bool high : {true, false}) {
                CrossOverModel& crossOver = DataCenter::activeMode.crossOvers[0];
                // The pass filter not under test gets slope 0, which takes it out of the curve, so
                // the expected value is that of a single filter.
                crossOver =
                    high ? CrossOverModel{corner, slope.slope, 20000, 0} : CrossOverModel{20, 0, corner, slope.slope};
                ResponseCache::initFilters();
                int compared = 0;
                for (const FreqGain& pair : ResponseCache::freqGainPairs()) {
                    const double expected = butterworthDecibels(high, slope.order, corner, pair.frequency);
                    // Skips points far down in the stopband, so the tolerance of 0.01 dB applies
                    // to the rest.
                    if (expected < -120.0)
                        continue;
                    ++compared;
                    ASSERT_NEAR(pair.gain, expected, 0.01) << (high ? "high" : "low") << "-pass at " << pair.frequency;
                }
                // Guards against a loop that skipped nearly all points and so proved nothing.
                EXPECT_GT(compared, 100);
            }
        }
    // The first grid point, 20 Hz, lies a decade below this corner, so a high-pass drawn for the
    // unknown slope would show there as a deep cut.
    DataCenter::activeMode.crossOvers[0] = {200, -7, 20000, 0}; // not a slope: flat
    ResponseCache::initFilters();
    EXPECT_NEAR(ResponseCache::freqGainPairs()[0].gain, 0.0, 1e-4);
}

// The cached evaluation must give the numbers of the straightforward formulas.
TEST_F(ResponseCacheTest, MatchesTheStraightforwardFormulas)
{
    Selection::selectOutput(9);
    // Spreads the bands widely: band 0 is -30 dB at 20 Hz with Q 0.1, and band 35 is +9.55 dB at
    // 19515 Hz with Q 10.6.
    for (int i = 0; i < kBandCount; ++i)
        band(9, i) = {1, -3000 + 113 * i, 20 + 557 * i, 1 + 3 * i};
    DataCenter::activeMode.crossOvers[9] = {85, -18, 7300, -48};
    ResponseCache::initFilters();

    const ComplexVector& w = ResponseCache::angularFrequencies();
    std::vector<ComplexVector> expected;
    for (int i = 0; i < kBandCount; ++i) {
        const EqualizerModel& b = band(9, i);
        // Converts the stored tenths and hundredths to Q and decibels. The added 1e-6 has to be
        // the same in the cache, since the tolerance of 1e-12 would reveal a difference that
        // small.
        const TransferFunction tf = filters::peakFilter(b.frequency, b.qValue / 10.0 + 1e-6, b.gain / 100.0 + 1e-6);
        expected.push_back(filters::freqz(tf.b, tf.a, w));
    }
    // The order of these two pushes matters, because the loop below compares by index: slot 36 is
    // the high-pass and slot 37 the low-pass.
    expected.push_back(filters::sosfreqz(filters::zpk2sos(filters::highpassZpk(slopeOrder(-18), 85)), w));
    expected.push_back(filters::sosfreqz(filters::zpk2sos(filters::lowpassZpk(slopeOrder(-48), 7300)), w));

    for (int slot = 0; slot < ResponseCache::kSlotCount; ++slot)
        for (int i = 0; i < ResponseCache::kPointCount; ++i) {
            const Complex actual = ResponseCache::filters()[slot][i];
            // The tolerance grows with the magnitude above 1 and stays absolute below it, so
            // values near zero are not held to an impossible relative precision.
            ASSERT_NEAR(std::abs(actual - expected[slot][i]), 0.0, 1e-12 * std::max(1.0, std::abs(expected[slot][i])))
                << "slot " << slot << " point " << i;
        }

    // Filters in series multiply their complex responses, so the decibels are taken once, from the
    // product.
    const std::vector<double> total = filters::db(filters::complexArrayProd(expected));
    for (int i = 0; i < ResponseCache::kPointCount; ++i)
        ASSERT_NEAR(ResponseCache::freqGainPairs()[i].gain, total[i], 1e-9) << i;
}

TEST_F(ResponseCacheTest, SingleEditsMatchAFullRecomputation)
{
    ResponseCache::initFilters();
    // The change functions take hertz, decibels and Q as plain numbers, and for pass filters the
    // order in place of the slope. Orders 2 and 3 therefore correspond to the slopes -12 and -18
    // written into the store below.
    ResponseCache::changePeakFilter(12, 315, -4.5, 2.5);
    ResponseCache::changePassFilter(PassFilterKind::Low, 2, 4000);
    ResponseCache::changePassFilter(PassFilterKind::High, 3, 60);
    const auto edited = ResponseCache::freqGainPairs();

    band(0, 12) = {1, -450, 315, 25};
    DataCenter::activeMode.crossOvers[0] = {60, -18, 4000, -12};
    // Without the reset the comparison could be met by slots left over from the edits above.
    ResponseCache::reset();
    ResponseCache::initFilters();
    EXPECT_EQ(ResponseCache::freqGainPairs(), edited);

    // A band outside 0…35 changes nothing.
    ResponseCache::changePeakFilter(36, 1000, 6.0, 1.0);
    EXPECT_EQ(ResponseCache::freqGainPairs(), edited);
}

// A drag changes one band many times in a row and keeps the product of the
// other filters; whatever else changes in between must reach the curve.
TEST_F(ResponseCacheTest, RepeatedEditsOfOneBandFollowEveryOtherChange)
{
    // Gives all bands a gain or a frequency of their own, so a product that lacks a band or holds
    // an outdated one changes the total.
    for (int i = 0; i < kBandCount; ++i)
        band(0, i) = {1, -600 + 40 * i, 25 + 530 * i, 7 + i};
    ResponseCache::initFilters();
    const auto steps = [](int band, int from) {
        for (int step = 0; step < 5; ++step)
            ResponseCache::changePeakFilter(band, from + 37 * step, -4.0 + step, 1.5);
    };
    steps(3, 700);
    ResponseCache::changePeakFilter(20, 5000, 7.5, 3.0);
    steps(3, 900); // the kept product must now hold the other band
    ResponseCache::changePassFilter(PassFilterKind::High, 4, 150);
    steps(3, 1100); // and the new high-pass
    // Has to be a copy, since the cache is reset and filled again further down.
    const std::vector<FreqGain> dragged = ResponseCache::freqGainPairs();
    const ComplexVector draggedBand = ResponseCache::filters()[3];

    band(0, 3) = {1, 0, 1100 + 37 * 4, 15}; // the last step: 0 dB at 1248 Hz, Q 1.5
    band(0, 20) = {1, 750, 5000, 30};
    DataCenter::activeMode.crossOvers[0].highFrequency = 150;
    DataCenter::activeMode.crossOvers[0].highSlope = -24;
    ResponseCache::reset();
    ResponseCache::initFilters();
    // The drag multiplies its filters in a different order from the full computation, so the last
    // digits may differ and exact equality is not asked for.
    for (int i = 0; i < ResponseCache::kPointCount; ++i)
        ASSERT_NEAR(dragged[i].gain, ResponseCache::freqGainPairs()[i].gain, 1e-9) << i;
    // The complex response read afterwards is the last edit's.
    for (int i = 0; i < ResponseCache::kPointCount; ++i)
        ASSERT_NEAR(std::abs(draggedBand[i] - ResponseCache::filters()[3][i]), 0.0, 1e-12) << i;
}

namespace korvell {
namespace {

// Any output's curve comes from the store without disturbing the cache; the
// current output's is exactly the cache's.
TEST(ResponseOfAnOutput, ComesFromTheStoreAndLeavesTheCacheAlone)
{
    // There is no fixture here, so the test itself resets the store, the selection and the cache,
    // at the start and again at the end.
    DataCenter::restoreDefaults();
    Selection::reset();
    ResponseCache::reset();
    Selection::selectOutput(2);
    DataCenter::activeMode.equalizers[2][5] = {1, 600, 1000, 10};
    DataCenter::activeMode.crossOvers[2].highSlope = -12;
    DataCenter::activeMode.crossOvers[2].highFrequency = 100;
    // A cut of 9 dB at 4 kHz on an output that is not selected, so it must appear in responseOf(7)
    // and not in the cached pairs.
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
    // 40 Hz is one percent of 4 kHz, a little more than one grid step of about 27 Hz there.
    EXPECT_NEAR(ResponseCache::frequencies()[static_cast<std::size_t>(dip - other.begin())].real(), 4000, 40);
    EXPECT_NEAR(other.front(), 0.0, 1e-3); // output 7 has no high-pass
    EXPECT_EQ(ResponseCache::freqGainPairs(), before);

    // Outputs run from 0 to 15; the neighbours on both sides give an empty vector.
    EXPECT_TRUE(ResponseCache::responseOf(-1).empty());
    EXPECT_TRUE(ResponseCache::responseOf(16).empty());
    DataCenter::restoreDefaults();
    Selection::reset();
    ResponseCache::reset();
}

} // namespace
} // namespace korvell

// From its first use the cache follows the store through the notifiers: after
// every editor, undo and redo, a change of output and a replaced store it
// holds what a computation from the store gives, with no call from a screen.
class ResponseCacheFollowTest : public HostFixture {
  protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ResponseCache::reset();
        // Starts with an empty undo history, so the undo steps in a test meet its own edits.
        History::reset(History::ResetReason::Download);
    }
    void TearDown() override
    {
        History::reset(History::ResetReason::Download);
        ResponseCache::reset();
        HostFixture::TearDown();
    }

    // The pairs as they are now, without the read that brings a reset cache up to date.
    static void expectFollowed(const std::string& when)
    {
        // Computed anew from the store for the selected output and without touching the cache, so
        // it cannot bring an outdated cache up to date by itself.
        const std::vector<double> truth = ResponseCache::responseOf(Selection::instance().output());
        const std::vector<FreqGain>& pairs = ResponseCache::freqGainPairs();
        ASSERT_EQ(pairs.size(), truth.size());
        for (std::size_t i = 0; i < truth.size(); ++i)
            ASSERT_NEAR(pairs[i].gain, truth[i], 1e-9) << when << ", point " << i;
    }
};

TEST_F(ResponseCacheFollowTest, EveryChangeOfTheStoreOrTheSelectionIsFollowed)
{
    // Gains run from -3 to +3 dB and repeat after seven bands. They belong to output 3 while
    // output 0 is selected, so the first change in the table, selecting output 3, gives a visibly
    // different curve.
    for (int b = 0; b < kBandCount; ++b)
        DataCenter::activeMode.equalizers[3][static_cast<std::size_t>(b)] = {1, 100 * (b % 7) - 300, 20 + 550 * b, 14};
    expectFollowed("first use");
    // The order of the entries matters, since each builds on the store left by the ones before it:
    // undo and redo need the earlier edits, and those edits are visible because output 3 is
    // selected first.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"another output", [] { Selection::selectOutput(3); }},
        {"a band's gain", [] { Equalizer::setGain({3}, 7, 5.5); }},
        {"a drag movement", [] { Equalizer::setGainAndFrequency({3}, 7, -3.0, 800, false); }},
        {"a Q", [] { Equalizer::setQValue({3}, 7, 4.0); }},
        {"a high-pass", [] {
             CrossOver::setHighFrequency({3}, 120);
             CrossOver::setHighSlope({3}, -24);
         }},
        {"undo", [] { ASSERT_TRUE(HistoryReplay::undo()); }},
        {"redo", [] { ASSERT_TRUE(HistoryReplay::redo()); }},
        {"an edit of another output", [] { Equalizer::setGain({4}, 2, 9.0); }},
        {"LINKED", [] { Selection::setLinked(true); }},
        {"reset gains", [] { Equalizer::resetGains({3, 2}); }},
        {"a replaced store", [] {
             // Direct writes notify nobody, so the cache learns of them through the topic
             // published after them.
             DataCenter::activeMode.equalizers[3][20].gain = 650;
             DataCenter::activeMode.crossOvers[3].lowSlope = -12;
             TopicBus::instance().publish(topics::kDataUpdated, 0);
         }},
        {"back to output 0", [] { Selection::selectOutput(0); }},
    };
    std::vector<FreqGain> previous = ResponseCache::freqGainPairs();
    for (const auto& change : changes) {
        change.change();
        expectFollowed(change.name);
        // The two entries that must leave the current curve alone are found by name, so renaming
        // them in the table means changing them here too. One side is made a std::string because
        // comparing two char pointers would compare addresses.
        const bool otherOutput = std::string(change.name) == "an edit of another output" ||
                                 std::string(change.name) == "LINKED";
        // Equality is required for those two entries and forbidden for the others. This keeps a
        // change that had no effect on the store from passing as one that was followed.
        EXPECT_EQ(ResponseCache::freqGainPairs() == previous, otherOutput) << change.name;
        previous = ResponseCache::freqGainPairs();
    }
}

// A screen's listener reads the cache during the notification, even one that
// listened before the cache was first used: the cache hears it first.
TEST_F(ResponseCacheFollowTest, ListenersOfTheNotifiersReadTheNewResponse)
{
    // Declared before the listener that captures it, so it is still alive when the handle is
    // destroyed.
    double heard = 0.0;
    const ListenerHandle listener = Equalizer::instance().addListener([&] {
        const std::vector<FreqGain>& pairs = ResponseCache::freqGainPairs();
        heard = std::max_element(pairs.begin(), pairs.end(), [](const FreqGain& a, const FreqGain& b) {
                    return a.gain < b.gain;
                })->gain;
    });
    // Moving the band at its default gain leaves the curve flat; the gain set next raises the peak
    // to 6 dB.
    Equalizer::setFrequency({0}, 5, 1000);
    Equalizer::setGain({0}, 5, 6.0);
    EXPECT_NEAR(heard, 6.0, 0.05);
    // Undo takes back the gain, so the listener must have run again and read a flat curve.
    ASSERT_TRUE(HistoryReplay::undo());
    EXPECT_NEAR(heard, 0.0, 0.05);
}

} // namespace
} // namespace korvell
