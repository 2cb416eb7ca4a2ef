#include "core/curve/response_cache.h"

#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/filters/filters.h"
#include "core/filters/power_decibels.h"
#include "core/filters/vector_clones.h"
#include "core/models/cross_over.h"
#include "core/models/equalizer.h"
#include "core/models/selection.h"
#include "core/store/data_center.h"
#include "core/store/slope_order.h"
#include "core/util/console.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace korvell {

namespace {

constexpr int kPoints = ResponseCache::kPointCount;
// Coefficient lists up to this length (a second-order section) use the
// precomputed powers of e^{-jw}; longer ones take the general freqz.
constexpr int kMaxCoefficients = 3;

// The grid and the powers e^{-jkw}, k = 0…2, of every grid point, made once.
// The powers are formed exactly as freqz forms them (the exponential, then
// repeated complex multiplication), so the fast evaluation below gives the
// numbers of the straightforward formulas.
struct Grid {
    ComplexVector w;
    ComplexVector freqs;
    std::array<std::array<double, kPoints>, kMaxCoefficients> powerRe{};
    std::array<std::array<double, kPoints>, kMaxCoefficients> powerIm{};

    Grid()
    {
        w = filters::logspace(filters::log10(0.0007123792865282978), filters::log10(0.7123792865282977));
        freqs = filters::divideScalar(filters::multiplyScalar(w, filters::kSampleRate), filters::kTwoPi);
        const ComplexVector z = filters::complexArrayExp2(w, Complex(0.0, -1.0));
        for (int i = 0; i < kPoints; ++i) {
            Complex power(1.0, 0.0);
            for (int k = 0; k < kMaxCoefficients; ++k) {
                powerRe[k][i] = power.real();
                powerIm[k][i] = power.imag();
                power *= z[i];
            }
        }
    }
};

const Grid& grid()
{
    static const Grid instance;
    return instance;
}

// The stored values a slot was computed from: a band's frequency, gain and Q
// as stored, or a pass filter's order and frequency. A slot set by hand
// (changePeakFilter, changePassFilter) has none, so the store's next
// notification computes it again.
struct SlotKey {
    std::array<int, 3> stored{};
    bool known = false;

    bool operator==(const SlotKey&) const = default;
};

struct State {
    // The complex responses, made from sections when they are read: the curve
    // itself needs only the magnitudes.
    std::vector<ComplexVector> filters;
    std::vector<std::vector<TransferFunction>> sections;
    std::vector<bool> stale;
    // |H|² of every slot, slot-major: the overall magnitude is their product.
    std::vector<double> magnitudes;
    std::vector<FreqGain> pairs;
    // The product of every slot's |H|² except othersSlot's, or othersSlot -1
    // when none is kept. A drag changes one band many times in a row: each
    // movement then multiplies two rows instead of 38.
    std::vector<double> others;
    int othersSlot = -1;
    std::vector<SlotKey> keys;
    // Every slot must be read from the store before the cache is next read.
    bool dirty = true;

    State() { reset(); }

    void reset()
    {
        keys.assign(ResponseCache::kSlotCount, SlotKey{});
        dirty = true;
        others.assign(kPoints, 1.0);
        othersSlot = -1;
        filters.assign(ResponseCache::kSlotCount, ComplexVector(kPoints, Complex(1.0, 0.0)));
        sections.assign(ResponseCache::kSlotCount, {});
        stale.assign(ResponseCache::kSlotCount, false);
        magnitudes.assign(static_cast<std::size_t>(ResponseCache::kSlotCount) * kPoints, 1.0);
        const ComplexVector& freqs = grid().freqs;
        pairs.resize(kPoints);
        for (int i = 0; i < kPoints; ++i)
            pairs[i] = {freqs[i].real(), 0.0};
    }
};

State& state()
{
    static State instance;
    return instance;
}

using PointArray = std::array<double, kPoints>;

// Σ c[k]·e^{-jkw} at every grid point, highest power first as polyval sums.
void evaluatePolynomial(const ComplexVector& c, PointArray& re, PointArray& im)
{
    const Grid& g = grid();
    re.fill(0.0);
    im.fill(0.0);
    for (int k = static_cast<int>(c.size()) - 1; k >= 0; --k) {
        const double cr = c[k].real();
        const double ci = c[k].imag();
        const PointArray& zr = g.powerRe[k];
        const PointArray& zi = g.powerIm[k];
        for (int i = 0; i < kPoints; ++i) {
            re[i] += cr * zr[i] - ci * zi[i];
            im[i] += cr * zi[i] + ci * zr[i];
        }
    }
}

bool realCoefficients(const ComplexVector& c)
{
    return std::all_of(c.begin(), c.end(), [](const Complex& x) { return x.imag() == 0.0; });
}

bool isRealSecondOrder(const TransferFunction& tf)
{
    return !tf.b.empty() && !tf.a.empty() && tf.b.size() <= kMaxCoefficients && tf.a.size() <= kMaxCoefficients &&
           realCoefficients(tf.b) && realCoefficients(tf.a);
}

// |H|² of a second-order section with real coefficients (every designed
// filter) in one pass over the grid: |N|² / |D|², numerator and denominator
// summed highest power first as polyval sums them. Coefficient k goes with
// e^{-jkw}; a padded zero adds an exact zero.
KORVELL_VECTOR_CLONES void realSectionPower(const TransferFunction& tf, double* power)
{
    const Grid& g = grid();
    std::array<double, kMaxCoefficients> b{}, a{};
    for (std::size_t k = 0; k < tf.b.size(); ++k)
        b[k] = tf.b[k].real();
    for (std::size_t k = 0; k < tf.a.size(); ++k)
        a[k] = tf.a[k].real();
    const double* z1r = g.powerRe[1].data();
    const double* z1i = g.powerIm[1].data();
    const double* z2r = g.powerRe[2].data();
    const double* z2i = g.powerIm[2].data();
    for (int i = 0; i < kPoints; ++i) {
        const double nr = b[2] * z2r[i] + b[1] * z1r[i] + b[0];
        const double ni = b[2] * z2i[i] + b[1] * z1i[i];
        const double dr = a[2] * z2r[i] + a[1] * z1r[i] + a[0];
        const double di = a[2] * z2i[i] + a[1] * z1i[i];
        power[i] = (nr * nr + ni * ni) / (dr * dr + di * di);
    }
}

// (b, a) on the grid into re/im: the precomputed powers for short coefficient
// lists, the general freqz for anything longer.
void evaluateSection(const TransferFunction& tf, PointArray& re, PointArray& im)
{
    if (tf.b.size() > kMaxCoefficients || tf.a.size() > kMaxCoefficients || tf.b.empty() || tf.a.empty()) {
        const ComplexVector response = filters::freqz(tf.b, tf.a, grid().w);
        for (int i = 0; i < kPoints; ++i) {
            re[i] = response[i].real();
            im[i] = response[i].imag();
        }
        return;
    }

    // Local arrays: the compiler sees they alias nothing and vectorises the loops.
    PointArray denRe, denIm, norm;
    evaluatePolynomial(tf.b, re, im);
    evaluatePolynomial(tf.a, denRe, denIm);
    // num·conj(den) / |den|², the vector division of the filter unit.
    for (int i = 0; i < kPoints; ++i)
        norm[i] = denRe[i] * denRe[i] + denIm[i] * denIm[i];
    for (int i = 0; i < kPoints; ++i) {
        const double r = (re[i] * denRe[i] + im[i] * denIm[i]) / norm[i];
        const double j = (im[i] * denRe[i] - re[i] * denIm[i]) / norm[i];
        re[i] = r;
        im[i] = j;
    }
}

// The complex response of a cascade of sections on the grid.
void evaluateResponse(const std::vector<TransferFunction>& sections, Complex* out)
{
    PointArray re, im;
    re.fill(1.0);
    im.fill(0.0);
    for (const TransferFunction& section : sections) {
        PointArray sectionRe, sectionIm;
        evaluateSection(section, sectionRe, sectionIm);
        for (int i = 0; i < kPoints; ++i) {
            const double r = re[i] * sectionRe[i] - im[i] * sectionIm[i];
            im[i] = re[i] * sectionIm[i] + im[i] * sectionRe[i];
            re[i] = r;
        }
    }
    for (int i = 0; i < kPoints; ++i)
        out[i] = Complex(re[i], im[i]);
}

// |H|² of a cascade of sections on the grid.
void cascadePower(const std::vector<TransferFunction>& sections, double* magnitude)
{
    if (sections.size() == 1 && isRealSecondOrder(sections.front())) {
        realSectionPower(sections.front(), magnitude); // a peaking band
        return;
    }
    std::fill(magnitude, magnitude + kPoints, 1.0);
    for (const TransferFunction& section : sections) {
        PointArray power;
        if (isRealSecondOrder(section)) {
            realSectionPower(section, power.data());
        } else {
            PointArray re, im;
            evaluateSection(section, re, im);
            for (int i = 0; i < kPoints; ++i)
                power[i] = re[i] * re[i] + im[i] * im[i];
        }
        for (int i = 0; i < kPoints; ++i)
            magnitude[i] *= power[i];
    }
}

// A slot's new cascade of sections: its squared magnitude now, its complex
// response when it is read.
void evaluateSlot(int slot, std::vector<TransferFunction> sections)
{
    State& s = state();
    if (slot != s.othersSlot)
        s.othersSlot = -1; // a slot inside the kept product changed
    cascadePower(sections, s.magnitudes.data() + static_cast<std::size_t>(slot) * kPoints);
    s.sections[static_cast<std::size_t>(slot)] = std::move(sections);
    s.stale[static_cast<std::size_t>(slot)] = true;
}

void setPeak(int band, int frequency, double gain, double q)
{
    evaluateSlot(band, {filters::peakFilter(frequency, q + 1e-6, gain + 1e-6)});
}

void setPass(PassFilterKind kind, int order, int frequency)
{
    // Cascaded sections: the expanded polynomial of an order-8 design near
    // 20 Hz has no significant digit left on the grid.
    if (kind == PassFilterKind::High)
        evaluateSlot(ResponseCache::kHighPassSlot, filters::zpk2sos(filters::highpassZpk(order, frequency)));
    else
        evaluateSlot(ResponseCache::kLowPassSlot, filters::zpk2sos(filters::lowpassZpk(order, frequency)));
}

// The pairs' gains: 10·log10 of the squared magnitude of the overall response.
void writeDecibels(const std::array<double, kPoints>& power)
{
    std::array<double, kPoints> decibels;
    filters::powerToDecibels(power, decibels);
    std::vector<FreqGain>& pairs = state().pairs;
    for (int i = 0; i < kPoints; ++i)
        pairs[i].gain = decibels[i];
}

// Recomputes band's slot when the store holds other values for it; true if it did.
bool followBand(int output, int band)
{
    const EqualizerModel& stored =
        DataCenter::activeMode.equalizers[static_cast<std::size_t>(output)][static_cast<std::size_t>(band)];
    const SlotKey key{{stored.frequency, stored.gain, stored.qValue}, true};
    SlotKey& held = state().keys[static_cast<std::size_t>(band)];
    if (held == key)
        return false;
    setPeak(band, stored.frequency, stored.gain / 100.0, stored.qValue / 10.0);
    held = key;
    return true;
}

bool followPass(int output, PassFilterKind kind)
{
    const CrossOverModel& stored = DataCenter::activeMode.crossOvers[static_cast<std::size_t>(output)];
    const bool high = kind == PassFilterKind::High;
    const int order = slopeOrder(high ? stored.highSlope : stored.lowSlope);
    const int frequency = high ? stored.highFrequency : stored.lowFrequency;
    const SlotKey key{{order, frequency, 0}, true};
    SlotKey& held = state().keys[static_cast<std::size_t>(high ? ResponseCache::kHighPassSlot : ResponseCache::kLowPassSlot)];
    if (held == key)
        return false;
    setPass(kind, order, frequency);
    held = key;
    return true;
}

// Brings the bands firstBand…lastBand (and, with passes, the pass filters) of
// the selected output up to the store, then the overall response: from the
// kept product of the others when one slot changed (a drag), in full when
// several did, not at all when none did.
void follow(int firstBand, int lastBand, bool passes)
{
    const int output = Selection::instance().output();
    int changed = 0;
    int changedSlot = -1;
    const auto count = [&](bool slotChanged, int slot) {
        if (slotChanged) {
            ++changed;
            changedSlot = slot;
        }
    };
    for (int band = firstBand; band <= lastBand; ++band)
        count(followBand(output, band), band);
    if (passes) {
        count(followPass(output, PassFilterKind::High), ResponseCache::kHighPassSlot);
        count(followPass(output, PassFilterKind::Low), ResponseCache::kLowPassSlot);
    }
    if (changed == 1)
        ResponseCache::updateResponseOf(changedSlot);
    else if (changed > 1)
        ResponseCache::updateResponse();
}

void followAll()
{
    state().dirty = false;
    follow(0, ResponseCache::kBandSlotCount - 1, true);
}

// What the cache listens to, made on its first use and kept for the process:
// it hears every notifier ahead of the screens, so their listeners and paints
// read it already up to date.
struct Follower {
    ListenerHandle equalizer = Equalizer::instance().addDerivedStateListener([] {
        const int band = Equalizer::instance().changedBand();
        if (state().dirty || band < 0 || band >= ResponseCache::kBandSlotCount)
            followAll();
        else
            follow(band, band, false);
    });
    ListenerHandle crossOver = CrossOver::instance().addDerivedStateListener([] {
        if (state().dirty)
            followAll();
        else
            follow(0, -1, true);
    });
    // Another output, or a link that changed nothing of this output's values,
    // is found out by the slots' keys.
    ListenerHandle selection = Selection::instance().addDerivedStateListener([] { followAll(); });
    // A download, a mode switch or adopted device values replace the store.
    TopicSubscription dataUpdated{topics::kDataUpdated, [](int) { followAll(); }};
};

// Kept in a global the program reads, so the leak checker sees it reachable.
Follower* follower = nullptr;

void startFollowing()
{
    if (!follower)
        follower = new Follower();
}

// Starts following on first use, and reads the store after a reset.
void ensureFollowing()
{
    startFollowing();
    if (state().dirty)
        followAll();
}

} // namespace

const ComplexVector& ResponseCache::angularFrequencies()
{
    return grid().w;
}

const ComplexVector& ResponseCache::frequencies()
{
    return grid().freqs;
}

const std::vector<ComplexVector>& ResponseCache::filters()
{
    ensureFollowing();
    State& s = state();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        if (!s.stale[index])
            continue;
        evaluateResponse(s.sections[index], s.filters[index].data());
        s.stale[index] = false;
    }
    return s.filters;
}

const std::vector<FreqGain>& ResponseCache::freqGainPairs()
{
    ensureFollowing();
    return state().pairs;
}

void ResponseCache::changePeakFilter(int band, int frequency, double gain, double q)
{
    if (band < 0 || band >= kBandSlotCount) {
        consoleLine("curve: no band " + std::to_string(band));
        return;
    }
    ensureFollowing();
    setPeak(band, frequency, gain, q);
    state().keys[static_cast<std::size_t>(band)] = SlotKey{};
    updateResponseOf(band);
}

void ResponseCache::changePassFilter(PassFilterKind kind, int order, int frequency)
{
    ensureFollowing();
    setPass(kind, order, frequency);
    state().keys[static_cast<std::size_t>(kind == PassFilterKind::High ? kHighPassSlot : kLowPassSlot)] = SlotKey{};
    updateResponse();
}

void ResponseCache::updateResponse()
{
    // |Π H| = Π |H|: the product of the squared magnitudes gives the dB value of
    // the product of the complex responses, without its 38 complex products.
    State& s = state();
    const double* magnitudes = s.magnitudes.data();
    std::array<double, kPoints> product;
    std::copy(magnitudes, magnitudes + kPoints, product.begin());
    for (int slot = 1; slot < kSlotCount; ++slot) {
        const double* row = magnitudes + static_cast<std::size_t>(slot) * kPoints;
        for (int i = 0; i < kPoints; ++i)
            product[i] *= row[i];
    }
    writeDecibels(product);
}

void ResponseCache::updateResponseOf(int slot)
{
    State& s = state();
    if (slot < 0 || slot >= kSlotCount) {
        updateResponse();
        return;
    }
    const double* magnitudes = s.magnitudes.data();
    const double* changed = magnitudes + static_cast<std::size_t>(slot) * kPoints;
    double* others = s.others.data();
    std::array<double, kPoints> product;
    if (s.othersSlot != slot) {
        // The first change of this slot: the full product, in slot order as
        // updateResponse forms it, and the product of the others beside it.
        std::fill(others, others + kPoints, 1.0);
        std::fill(product.begin(), product.end(), 1.0);
        for (int other = 0; other < kSlotCount; ++other) {
            const double* row = magnitudes + static_cast<std::size_t>(other) * kPoints;
            if (other != slot)
                for (int i = 0; i < kPoints; ++i)
                    others[i] *= row[i];
            if (other == 0) {
                std::copy(row, row + kPoints, product.begin());
                continue;
            }
            for (int i = 0; i < kPoints; ++i)
                product[i] *= row[i];
        }
        s.othersSlot = slot;
    } else {
        for (int i = 0; i < kPoints; ++i)
            product[i] = others[i] * changed[i];
    }
    writeDecibels(product);
}

void ResponseCache::initFilters()
{
    startFollowing();
    // Every slot again, even one whose stored values it already holds.
    state().keys.assign(kSlotCount, SlotKey{});
    followAll();
}

std::vector<double> ResponseCache::responseOf(int output)
{
    if (output < 0 || output >= kOutputCount)
        return {};
    // The slots in the order initFilters fills them, multiplied in that order:
    // the current output's response comes out exactly as the cache holds it.
    const ChannelBands& bands = DataCenter::activeMode.equalizers[output];
    const CrossOverModel& crossOver = DataCenter::activeMode.crossOvers[output];
    std::array<double, kPoints> product;
    PointArray power;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot < kBandSlotCount) {
            const auto& band = bands[slot];
            cascadePower({filters::peakFilter(band.frequency, band.qValue / 10.0 + 1e-6, band.gain / 100.0 + 1e-6)},
                         power.data());
        } else if (slot == kHighPassSlot) {
            cascadePower(filters::zpk2sos(filters::highpassZpk(slopeOrder(crossOver.highSlope), crossOver.highFrequency)),
                         power.data());
        } else {
            cascadePower(filters::zpk2sos(filters::lowpassZpk(slopeOrder(crossOver.lowSlope), crossOver.lowFrequency)),
                         power.data());
        }
        if (slot == 0)
            product = power;
        else
            for (int i = 0; i < kPoints; ++i)
                product[i] *= power[i];
    }
    std::array<double, kPoints> decibels;
    filters::powerToDecibels(product, decibels);
    return std::vector<double>(decibels.begin(), decibels.end());
}

void ResponseCache::reset()
{
    state().reset();
}

} // namespace korvell
