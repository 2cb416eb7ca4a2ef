/*
 * Checks the filter mathematics from the analog prototype to the decibel curve. Designs start as
 * poles, zeros and gain, are scaled and moved to the digital plane by the bilinear transform, and
 * end as polynomial coefficients or as a chain of second-order sections. Responses are compared
 * with known values at the cut-off and in the stop band, and with a direct evaluation in extended
 * precision. The remaining tests pin down the polynomial and vector helpers on small cases that
 * can be worked out by hand.
 */
#include "core/filters/filters.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <stdexcept>

namespace korvell {
namespace {

using namespace filters;

// Turns hertz into radians per sample, 2π·f / sample rate, evaluates the response at that single
// point and returns its level in decibels.
double gainAt(const TransferFunction& tf, double hertz)
{
    const ComplexVector w{Complex(kTwoPi * hertz / kSampleRate, 0.0)};
    return db(freqz(tf.b, tf.a, w))[0];
}

// Compares the real and imaginary parts separately, so a failure shows which of them is off.
void expectNear(Complex actual, Complex expected, double tolerance)
{
    EXPECT_NEAR(actual.real(), expected.real(), tolerance);
    EXPECT_NEAR(actual.imag(), expected.imag(), tolerance);
}

TEST(Buttap, PrototypePoles)
{
    const Zpk first = buttap(1);
    ASSERT_EQ(first.poles.size(), 1u);
    expectNear(first.poles[0], Complex(-1.0, 0.0), 1e-15);
    EXPECT_TRUE(first.zeros.empty());
    EXPECT_EQ(first.gain, 1.0);

    const Zpk second = buttap(2);
    ASSERT_EQ(second.poles.size(), 2u);
    // Both poles lie on the unit circle, at about -0.707 + 0.707j and then -0.707 - 0.707j. The
    // checks go by index, so their order counts too.
    expectNear(second.poles[0], -std::exp(Complex(0.0, -kPi / 4)), 1e-15);
    expectNear(second.poles[1], -std::exp(Complex(0.0, kPi / 4)), 1e-15);

    const Zpk fourth = buttap(4);
    ASSERT_EQ(fourth.poles.size(), 4u);
    for (const Complex& pole : fourth.poles) {
        EXPECT_NEAR(std::abs(pole), 1.0, 1e-15);
        EXPECT_LT(pole.real(), 0.0) << "a stable prototype has its poles in the left half-plane";
    }

    // An order of zero or less gives the neutral system, without roots and with gain 1, instead of
    // an error.
    for (int order : {0, -1}) {
        const Zpk empty = buttap(order);
        EXPECT_TRUE(empty.poles.empty());
        EXPECT_TRUE(empty.zeros.empty());
        EXPECT_EQ(empty.gain, 1.0);
    }
}

TEST(Bilinear, ZerosLandExactlyOnTheUnitCircle)
{
    const Zpk highFirst = bilinearZpk(highpass(buttap(1), 0.3));
    ASSERT_EQ(highFirst.zeros.size(), 1u);
    // A high-pass has its analog zeros at s = 0, which the transform sends to z = 1. Exact
    // equality is asked for, so a rounded neighbour such as 0.9999999999999999 fails.
    EXPECT_EQ(highFirst.zeros[0], Complex(1.0, 0.0));

    for (int order = 1; order <= 4; ++order) {
        const Zpk low = bilinearZpk(lowpass(buttap(order), 0.3));
        // An analog low-pass has no finite zeros. The transform must add one at z = -1 for each
        // pole, so an order-3 design ends up with three.
        ASSERT_EQ(low.zeros.size(), static_cast<std::size_t>(order));
        for (const Complex& zero : low.zeros)
            EXPECT_EQ(zero, Complex(-1.0, 0.0));
    }
}

TEST(PassFilters, OrderZeroIsExactlyFlat)
{
    const ComplexVector w = logspace(log10(0.0007123792865282978), log10(0.7123792865282977));
    for (int order : {0, -1}) {
        for (const TransferFunction& tf : {lowpassFilter(order, 1000.0), highpassFilter(order, 1000.0)}) {
            // With b and a both {1} the response is exactly 1 at any frequency, and so exactly 0
            // dB, which is why no tolerance is used.
            EXPECT_EQ(tf.b, (ComplexVector{Complex(1.0, 0.0)}));
            EXPECT_EQ(tf.a, (ComplexVector{Complex(1.0, 0.0)}));
            for (double value : db(freqz(tf.b, tf.a, w)))
                EXPECT_EQ(value, 0.0);
        }
    }
}

TEST(PassFilters, MinusThreeDecibelsAtTheCutOffForEveryOrder)
{
    // About -3.0103 dB, the level at which a Butterworth design of any order crosses its cut-off.
    const double halfPower = 20.0 * std::log10(1.0 / std::sqrt(2.0));
    for (double cutoff : {100.0, 250.0, 1000.0, 5000.0, 12500.0, 20000.0})
        for (int order = 1; order <= 4; ++order) {
            SCOPED_TRACE(testing::Message() << "cut-off " << cutoff << " order " << order);
            EXPECT_NEAR(gainAt(lowpassFilter(order, cutoff), cutoff), halfPower, 0.001);
            EXPECT_NEAR(gainAt(highpassFilter(order, cutoff), cutoff), halfPower, 0.001);
        }
    // Near 20 Hz the polynomial form of an order-4 design drifts a little.
    EXPECT_NEAR(gainAt(highpassFilter(4, 20.0), 20.0), halfPower, 0.02);
}

TEST(PassFilters, StopBandOfOneKilohertzDesigns)
{
    // Each order adds the same slope: 26.4 dB per order for the low-pass, so order 3 gives 79.2.
    // For the high-pass at 20 Hz, a fiftieth of the cut-off, it is 20·log10(50), about 34 dB per
    // order.
    const double lowAt20k[] = {-26.4, -52.8, -79.2, -105.6};
    const double highAt20[] = {-34.0, -68.0, -101.9, -135.9};
    for (int order = 1; order <= 4; ++order) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        EXPECT_NEAR(gainAt(lowpassFilter(order, 1000.0), 20000.0), lowAt20k[order - 1], 0.05);
        EXPECT_NEAR(gainAt(highpassFilter(order, 1000.0), 20.0), highAt20[order - 1], 0.05);
        // The pass band of the low-pass is flat at the bottom of the grid.
        EXPECT_NEAR(gainAt(lowpassFilter(order, 1000.0), 20.0), 0.0, 0.01);
    }
}

// The design evaluated straight from its zeros and poles in extended precision:
// gain · Π(1 − z_k·e^{-jw}) / Π(1 − p_k·e^{-jw}).
double exactDecibels(const Zpk& system, double hertz)
{
    using Wide = std::complex<long double>;
    // π is written out as a long double literal, because a double constant would carry its
    // rounding error into the reference value.
    const long double w = 2.0L * 3.14159265358979323846264338327950288L * hertz / kSampleRate;
    // This is e^{-jw}, the delay of one sample, which each root multiplies in the products below.
    const Wide inverse = std::polar(1.0L, -w);
    Wide h(system.gain, 0.0L);
    for (const Complex& zero : system.zeros)
        h *= 1.0L - Wide(zero.real(), zero.imag()) * inverse;
    for (const Complex& pole : system.poles)
        h /= 1.0L - Wide(pole.real(), pole.imag()) * inverse;
    return static_cast<double>(20.0L * std::log10(std::abs(h)));
}

TEST(SecondOrderSections, AgreeWithThePolesAndZerosAtEveryOrder)
{
    const ComplexVector w = logspace(log10(0.0007123792865282978), log10(0.7123792865282977));
    for (int order = 1; order <= 8; ++order)
        for (double cutoff : {20.0, 80.0, 1000.0, 12000.0, 20000.0})
            for (bool high : {false, true}) {
                SCOPED_TRACE(testing::Message() << (high ? "high" : "low") << "-pass order " << order << " at "
                                                << cutoff << " Hz");
                const Zpk system = high ? highpassZpk(order, cutoff) : lowpassZpk(order, cutoff);
                const std::vector<TransferFunction> sections = zpk2sos(system);
                // Two roots fit in a section and an odd one left over needs its own: order 5 gives
                // (5 + 1) / 2 = 3 sections and order 8 gives (8 + 1) / 2 = 4.
                ASSERT_EQ(sections.size(), static_cast<std::size_t>((order + 1) / 2));
                for (const TransferFunction& section : sections) {
                    // At most three coefficients means a polynomial of degree two or less. The
                    // leading 1 in a makes the sections normalized, so the gain has to sit in b.
                    EXPECT_LE(section.b.size(), 3u);
                    EXPECT_LE(section.a.size(), 3u);
                    EXPECT_EQ(section.a[0], Complex(1.0, 0.0));
                    for (const Complex& c : section.a)
                        EXPECT_EQ(c.imag(), 0.0) << "a section has real coefficients";
                }
                const std::vector<double> drawn = db(sosfreqz(sections, w));
                // Counts the points that were really compared; otherwise a curve lying wholly
                // below the limit would pass without a single check.
                int compared = 0;
                for (std::size_t i = 0; i < w.size(); ++i) {
                    // Reverses the conversion to radians per sample, since exactDecibels takes
                    // hertz.
                    const double hertz = w[i].real() * kSampleRate / kTwoPi;
                    const double exact = exactDecibels(system, hertz);
                    // -120 dB is an amplitude of one millionth. Points deeper than that are
                    // skipped, as tiny absolute errors there turn into large differences in
                    // decibels.
                    if (exact < -120.0)
                        continue;
                    ++compared;
                    ASSERT_NEAR(drawn[i], exact, 0.01) << hertz << " Hz";
                }
                EXPECT_GT(compared, 0);
                // The half-power point stays exact however steep the filter.
                const ComplexVector corner{Complex(kTwoPi * cutoff / kSampleRate, 0.0)};
                EXPECT_NEAR(db(sosfreqz(sections, corner))[0], 20.0 * std::log10(1.0 / std::sqrt(2.0)), 0.001);
            }
}

TEST(SecondOrderSections, PairConjugatesAndRealRoots)
{
    Zpk system;
    // The conjugate pair 0.5 ± 0.5j is deliberately split up by a real zero, so it has to be
    // matched by value and not by position.
    system.zeros = {Complex(0.5, 0.0), Complex(0.5, 0.5), Complex(-1.0, 0.0), Complex(0.5, -0.5)};
    system.poles = {Complex(0.2, 0.0)};
    system.gain = 3.0;
    const std::vector<TransferFunction> sections = zpk2sos(system);
    // Four zeros need two sections although there is just one pole; the section without a pole
    // gets the denominator {1}.
    ASSERT_EQ(sections.size(), 2u);
    // (1 − 0.5x)(1 + x) and (1 − x + 0.5x²), the first carrying the gain.
    EXPECT_EQ(sections[0].b, (ComplexVector{3.0, 1.5, -1.5}));
    EXPECT_EQ(sections[0].a, (ComplexVector{1.0, -0.2}));
    EXPECT_EQ(sections[1].b, (ComplexVector{1.0, -1.0, 0.5}));
    EXPECT_EQ(sections[1].a, (ComplexVector{1.0}));

    // A system without roots must still give one section, or its gain of 2 would have nowhere to
    // go.
    const std::vector<TransferFunction> flat = zpk2sos(Zpk{{}, {}, 2.0});
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].b, (ComplexVector{2.0}));
    EXPECT_EQ(flat[0].a, (ComplexVector{1.0}));
}

TEST(PeakFilter, PeakAndDipAtTheCentre)
{
    for (double gain : {6.0, -6.0, 12.0}) {
        const TransferFunction tf = peakFilter(1000.0, 1.0, gain);
        EXPECT_NEAR(gainAt(tf, 1000.0), gain, 1e-9);
        EXPECT_NEAR(gainAt(tf, 20.0), 0.0, 0.01);
        // Zero radians per sample is DC, where z is 1. A peak filter must leave it at 0 dB
        // whatever its gain.
        const ComplexVector zero{Complex(0.0, 0.0)};
        EXPECT_NEAR(db(freqz(tf.b, tf.a, zero))[0], 0.0, 1e-9);
        for (const Complex& c : tf.b)
            EXPECT_EQ(c.imag(), 0.0);
    }
    // The centre is the extremum.
    const TransferFunction boost = peakFilter(1000.0, 1.0, 6.0);
    // Ten hertz to either side must already be lower, which catches a peak that has the right
    // height but sits slightly off the centre.
    EXPECT_LT(gainAt(boost, 990.0), gainAt(boost, 1000.0));
    EXPECT_LT(gainAt(boost, 1010.0), gainAt(boost, 1000.0));
}

TEST(Polynomials, PolyConvolveAndPolyval)
{
    // Coefficients run from the highest power down: (x - 1)(x - 2) = x² - 3x + 2. Without roots
    // the product is the constant 1.
    EXPECT_EQ(poly(ComplexVector{Complex(1.0, 0.0), Complex(2.0, 0.0)}),
              (ComplexVector{Complex(1.0, 0.0), Complex(-3.0, 0.0), Complex(2.0, 0.0)}));
    EXPECT_EQ(poly(ComplexVector{}), (ComplexVector{Complex(1.0, 0.0)}));
    // Three and three coefficients give 3 + 3 - 1 = 5. The middle one is 1·0.5 + 2·1 + 3·0 = 2.5
    // and the next 2·0.5 + 3·1 = 4.
    EXPECT_EQ(convolve(ComplexVector{1.0, 2.0, 3.0}, ComplexVector{0.0, 1.0, 0.5}),
              (ComplexVector{0.0, 1.0, 2.5, 4.0, 1.5}));

    const ComplexVector xs{Complex(2.0, 0.0), Complex(0.0, 1.0), Complex(-3.0, 0.5)};
    // A constant polynomial must still return one value per point, here three times 7 - j.
    for (const Complex& value : polyval(ComplexVector{Complex(7.0, -1.0)}, xs))
        EXPECT_EQ(value, Complex(7.0, -1.0));
    // x² − 3x + 2 at 2 and at j.
    const ComplexVector quadratic = polyval(ComplexVector{1.0, -3.0, 2.0}, xs);
    EXPECT_EQ(quadratic[0], Complex(0.0, 0.0));
    // At j the square is -1, so -1 - 3j + 2 = 1 - 3j.
    EXPECT_EQ(quadratic[1], Complex(1.0, -3.0));
}

TEST(Vectors, LogspaceAndScalars)
{
    // The arguments are exponents of ten, so the grid runs from 10 to 10000. Both ends are
    // included, which leaves 1023 equal ratios between the 1024 points.
    const ComplexVector grid = logspace(1.0, 4.0);
    ASSERT_EQ(grid.size(), 1024u);
    EXPECT_DOUBLE_EQ(grid[0].real(), 10.0);
    EXPECT_DOUBLE_EQ(grid[1023].real(), 10000.0);
    EXPECT_NEAR(grid[1].real() / grid[0].real(), std::pow(1000.0, 1.0 / 1023.0), 1e-12);

    // An empty product is 1, the neutral factor, so multiplying by it changes nothing.
    EXPECT_EQ(prod(ComplexVector{}), Complex(1.0, 0.0));
    EXPECT_EQ(prod(ComplexVector{Complex(0.0, 1.0), Complex(0.0, 1.0)}), Complex(-1.0, 0.0));
    // 1 / 2j = -0.5j; the scalar is the numerator here, and in the next call the value subtracted
    // from.
    EXPECT_EQ(divideArrayComplex(1.0, ComplexVector{Complex(0.0, 2.0)})[0], Complex(0.0, -0.5));
    EXPECT_EQ(subtractArrayComplex(4.0, ComplexVector{Complex(1.0, 1.0)})[0], Complex(3.0, -1.0));
    EXPECT_EQ(divide(ComplexVector{Complex(1.0, 1.0)}, ComplexVector{Complex(1.0, -1.0)})[0], Complex(0.0, 1.0));
    // The level comes from the magnitude: 10j has magnitude 10, which is 20·log10(10) = 20 dB.
    EXPECT_NEAR(db(ComplexVector{Complex(0.0, 10.0)})[0], 20.0, 1e-12);
    EXPECT_NEAR(log10(1000.0), 3.0, 1e-15);
    expectNear(complexArrayExp(ComplexVector{Complex(0.0, kPi)})[0], Complex(-1.0, 0.0), 1e-15);
    // The second argument scales the exponent: π/2 times -j gives e^{-jπ/2} = -j.
    expectNear(complexArrayExp2(ComplexVector{Complex(kPi / 2, 0.0)}, Complex(0.0, -1.0))[0], Complex(0.0, -1.0),
               1e-15);
}

TEST(Vectors, LengthMismatchIsAnError)
{
    const ComplexVector two(2, Complex(1.0, 0.0));
    const ComplexVector three(3, Complex(1.0, 0.0));
    // The odd length comes last, so comparing just the first two vectors would miss it.
    EXPECT_THROW(complexArrayProd({two, two, three}), std::invalid_argument);
    EXPECT_THROW(divide(two, three), std::invalid_argument);
    EXPECT_THROW(two * three, std::invalid_argument);
    // A single vector has nothing to be multiplied with and comes back unchanged.
    EXPECT_EQ(complexArrayProd({two}), two);
}

} // namespace
} // namespace korvell
