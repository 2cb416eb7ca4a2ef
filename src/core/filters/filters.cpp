/*
 * Designs low-pass, high-pass and peaking filters and evaluates their responses on a grid of
 * angular frequencies. A pass filter starts as an analogue prototype with cutoff 1, is moved to
 * the prewarped cutoff and then mapped to digital form by the bilinear transform, held as zeros,
 * poles and gain throughout. zpk2tf expands that into one polynomial pair, zpk2sos into a cascade
 * of short sections; peakFilter writes its coefficients directly. Coefficient lists run from the
 * lowest power of e^{-jw} up, while polyval wants the highest first, so freqz reverses them.
 */
#include "core/filters/filters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace korvell::filters {

namespace {

constexpr double kLn10 = 2.302585092994046;
// Twice the normalised sample rate of 2 used by the bilinear transform.
constexpr double kBilinearConstant = 4.0;

Complex exponential(Complex value)
{
    const double magnitude = std::exp(value.real());
    return {magnitude * std::cos(value.imag()), magnitude * std::sin(value.imag())};
}

// Quotient as v·conj(u) / Re(u·conj(u)), the one division the curve uses.
Complex quotient(Complex v, Complex u)
{
    const double norm = u.real() * u.real() + u.imag() * u.imag();
    const Complex numerator = v * std::conj(u);
    return {numerator.real() / norm, numerator.imag() / norm};
}

template <typename Op> ComplexVector mapped(const ComplexVector& v, Op op)
{
    ComplexVector result(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        result[i] = op(v[i]);
    return result;
}

// The bilinear transform bends the frequency axis, so the analogue cutoff is shifted to land on
// the wanted one. At a quarter of the sample rate tan(π/4) = 1 gives 4, and s = 4j maps to (4 +
// 4j)/(4 − 4j) = j, a quarter turn. The cutoff must stay below half the sample rate, where the
// tangent diverges.
double prewarp(double cutoff)
{
    return kBilinearConstant * std::tan(kPi * cutoff / kSampleRate);
}

// Coefficients of Π(1 − r·x) over one or two roots, lowest power first as a
// section stores them. A conjugate pair multiplies out to real numbers; their
// imaginary rounding noise is dropped so the section stays real.
ComplexVector rootFactor(const std::vector<Complex>& roots, bool conjugatePair)
{
    if (roots.size() == 1)
        return {Complex(1.0, 0.0), -roots[0]};
    // std::norm is the squared magnitude: the pair 0.5 ± 0.5j gives 1, −1, 0.5.
    if (conjugatePair)
        return {Complex(1.0, 0.0), Complex(-2.0 * roots[0].real(), 0.0), Complex(std::norm(roots[0]), 0.0)};
    return {Complex(1.0, 0.0), -(roots[0] + roots[1]), roots[0] * roots[1]};
}

// Splits roots into factors of at most two roots: a complex root with the root
// nearest its conjugate, a real root with the next real root.
std::vector<ComplexVector> rootFactors(const ComplexVector& roots)
{
    std::vector<Complex> left(roots.begin(), roots.end());
    std::vector<ComplexVector> factors;
    while (!left.empty()) {
        const Complex first = left.front();
        left.erase(left.begin());
        auto partner = left.end();
        // An exact comparison is enough here, since a real pole of the prototype keeps an
        // imaginary part of zero through the scaling and the bilinear transform.
        if (first.imag() == 0.0) {
            partner = std::find_if(left.begin(), left.end(), [](Complex root) { return root.imag() == 0.0; });
        } else {
            const auto distance = [first](Complex root) { return std::abs(root - std::conj(first)); };
            partner = std::min_element(left.begin(), left.end(),
                                       [&distance](Complex x, Complex y) { return distance(x) < distance(y); });
        }
        // Both searches return end when no partner is left, which leaves a factor of degree one.
        // The three poles of an order-3 design thus become one conjugate pair and one single real
        // root.
        if (partner == left.end()) {
            factors.push_back(rootFactor({first}, false));
            continue;
        }
        // Copied before the erase, which invalidates the iterator.
        const Complex second = *partner;
        left.erase(partner);
        // The nearest root may still not be the conjugate. Only a match within rounding takes the
        // real form; otherwise the factor keeps its complex coefficients.
        const bool conjugates =
            first.imag() != 0.0 && std::abs(second - std::conj(first)) <= 1e-9 * std::max(1.0, std::abs(first));
        factors.push_back(rootFactor({first, second}, conjugates));
    }
    return factors;
}

// An order of 0 or less yields no poles, so the products in the later steps are empty, their
// factors are 1 and the prototype's gain passes through unchanged.
Zpk butterworth(bool high, int order, double cutoff)
{
    const Zpk prototype = buttap(order);
    return bilinearZpk(high ? highpass(prototype, prewarp(cutoff)) : lowpass(prototype, prewarp(cutoff)));
}

} // namespace

double log10(double x)
{
    return std::log(x) / kLn10;
}

std::vector<double> db(const ComplexVector& v)
{
    std::vector<double> result(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        result[i] = 20.0 * log10(std::sqrt(v[i].real() * v[i].real() + v[i].imag() * v[i].imag()));
    return result;
}

// Spaces the exponents evenly and includes both ends: dividing by the count less one makes the
// last element 10^stop.
ComplexVector logspace(double start, double stop)
{
    ComplexVector result(kLogspaceCount);
    const double last = kLogspaceCount - 1;
    for (int i = 0; i < kLogspaceCount; ++i)
        result[i] = Complex(std::pow(10.0, start + (stop - start) * i / last), 0.0);
    return result;
}

// An empty list gives an empty vector, not a flat response; vectors of different lengths throw in
// the product.
ComplexVector complexArrayProd(const std::vector<ComplexVector>& vectors)
{
    if (vectors.empty())
        return {};
    ComplexVector result = vectors.front();
    for (std::size_t k = 1; k < vectors.size(); ++k)
        result = result * vectors[k];
    return result;
}

ComplexVector complexArrayExp(const ComplexVector& v)
{
    return mapped(v, [](Complex x) { return exponential(x); });
}

ComplexVector complexArrayExp2(const ComplexVector& v, Complex c)
{
    return mapped(v, [c](Complex x) { return exponential(x * c); });
}

ComplexVector polyval(const ComplexVector& p, const ComplexVector& v)
{
    // Degree of the polynomial; the test keeps the unsigned subtraction from wrapping on an empty
    // list, whose value is then 0 everywhere.
    const std::size_t n = p.empty() ? 0 : p.size() - 1;
    std::vector<Complex> powers(n + 1);
    ComplexVector result(v.size());
    for (std::size_t e = 0; e < v.size(); ++e) {
        const Complex x = v[e];
        powers[0] = Complex(1.0, 0.0);
        // Repeated multiplication, the same steps by which ResponseCache builds its grid powers.
        // Another scheme here would make the two differ in rounding.
        for (std::size_t k = 1; k <= n; ++k)
            powers[k] = powers[k - 1] * x;
        Complex sum(0.0, 0.0);
        for (std::size_t i = 0; i < p.size(); ++i)
            sum += p[i] * powers[n - i];
        result[e] = sum;
    }
    return result;
}

ComplexVector freqz(const ComplexVector& b, const ComplexVector& a, const ComplexVector& w)
{
    const ComplexVector z = complexArrayExp2(w, Complex(0.0, -1.0));
    const ComplexVector rb(std::vector<Complex>(b.values().rbegin(), b.values().rend()));
    const ComplexVector ra(std::vector<Complex>(a.values().rbegin(), a.values().rend()));
    return polyval(rb, z) / polyval(ra, z);
}

// Monic polynomial with the highest power first: roots 1 and 2 give 1, −3, 2, and no roots give
// the constant 1.
ComplexVector poly(const ComplexVector& roots)
{
    ComplexVector result{Complex(1.0, 0.0)};
    for (const Complex& root : roots)
        result = convolve(result, ComplexVector{Complex(1.0, 0.0), -root});
    return result;
}

ComplexVector convolve(const ComplexVector& x, const ComplexVector& y)
{
    // Without this test the result length would wrap below zero for two empty lists.
    if (x.empty() || y.empty())
        return {};
    ComplexVector result(x.size() + y.size() - 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < y.size(); ++j)
            result[i + j] += x[i] * y[j];
    return result;
}

// The coefficients come out highest power of z first. They serve equally as ascending powers of
// e^{-jw} only when zeros and poles are equal in number, which bilinearZpk ensures by its padding.
TransferFunction zpk2tf(const ComplexVector& zeros, const ComplexVector& poles, double gain)
{
    return {multiplyScalar(poly(zeros), gain), poly(poles)};
}

int relativeDegree(const ComplexVector& zeros, const ComplexVector& poles)
{
    return static_cast<int>(poles.size()) - static_cast<int>(zeros.size());
}

// Poles evenly spaced on the unit circle. The angle stays within ±90°, so the negation puts each
// one in the left half-plane, where the filter is stable; order 2 gives about −0.707 ± 0.707j.
Zpk buttap(int order)
{
    Zpk result;
    for (int m = -order + 1; m <= order - 1; m += 2)
        result.poles.append(-exponential(Complex(0.0, kPi * m / (2.0 * order))));
    return result;
}

// Scaling the roots alone would change the gain at zero frequency by wo^−degree; the factor on the
// gain cancels that.
Zpk lowpass(const Zpk& system, double wo)
{
    const int degree = relativeDegree(system.zeros, system.poles);
    return {multiplyScalar(system.zeros, wo), multiplyScalar(system.poles, wo), system.gain * std::pow(wo, degree)};
}

Zpk highpass(const Zpk& system, double wo)
{
    const int degree = relativeDegree(system.zeros, system.poles);
    Zpk result;
    // Substituting wo/s for s inverts the roots. Zeros that the prototype has at infinity move to
    // the origin, hence one appended zero per missing degree.
    result.zeros = divideArrayComplex(wo, system.zeros);
    for (int i = 0; i < degree; ++i)
        result.zeros.append(Complex(0.0, 0.0));
    result.poles = divideArrayComplex(wo, system.poles);
    // Carries the prototype's gain at zero frequency over to infinite frequency. Conjugate poles
    // multiply to a real number, so taking the real part drops only rounding noise.
    const Complex ratio = quotient(prod(multiplyScalar(system.zeros, -1.0)), prod(multiplyScalar(system.poles, -1.0)));
    result.gain = system.gain * ratio.real();
    return result;
}

// Maps each root r to (4 + r)/(4 − r), which brings left half-plane poles inside the unit circle.
// Zeros at infinity land on −1, half the sample rate, while a high-pass's zeros at 0 land on 1,
// zero frequency.
Zpk bilinearZpk(const Zpk& system)
{
    const int degree = relativeDegree(system.zeros, system.poles);
    Zpk result;
    result.zeros =
        divide(addArrayComplex(kBilinearConstant, system.zeros), subtractArrayComplex(kBilinearConstant, system.zeros));
    for (int i = 0; i < degree; ++i)
        result.zeros.append(Complex(-1.0, 0.0));
    result.poles =
        divide(addArrayComplex(kBilinearConstant, system.poles), subtractArrayComplex(kBilinearConstant, system.poles));
    const Complex ratio = quotient(prod(subtractArrayComplex(kBilinearConstant, system.zeros)),
                                   prod(subtractArrayComplex(kBilinearConstant, system.poles)));
    result.gain = system.gain * ratio.real();
    return result;
}

TransferFunction lowpassFilter(int order, double cutoff, double /*sampleRate*/)
{
    const Zpk digital = lowpassZpk(order, cutoff);
    return zpk2tf(digital.zeros, digital.poles, digital.gain);
}

TransferFunction highpassFilter(int order, double cutoff, double /*sampleRate*/)
{
    const Zpk digital = highpassZpk(order, cutoff);
    return zpk2tf(digital.zeros, digital.poles, digital.gain);
}

Zpk lowpassZpk(int order, double cutoff)
{
    return butterworth(false, order, cutoff);
}

Zpk highpassZpk(int order, double cutoff)
{
    return butterworth(true, order, cutoff);
}

std::vector<TransferFunction> zpk2sos(const Zpk& system)
{
    const std::vector<ComplexVector> numerators = rootFactors(system.zeros);
    const std::vector<ComplexVector> denominators = rootFactors(system.poles);
    // At least one section, so that a system without roots still has a place for its gain. The
    // shorter list is filled up with the constant 1.
    const std::size_t count = std::max<std::size_t>({numerators.size(), denominators.size(), 1});
    std::vector<TransferFunction> sections(count, {ComplexVector{Complex(1.0, 0.0)}, ComplexVector{Complex(1.0, 0.0)}});
    for (std::size_t i = 0; i < numerators.size(); ++i)
        sections[i].b = numerators[i];
    for (std::size_t i = 0; i < denominators.size(); ++i)
        sections[i].a = denominators[i];
    // The gain belongs to the whole cascade, so just one section may carry it.
    sections[0].b = multiplyScalar(sections[0].b, system.gain);
    return sections;
}

ComplexVector sosfreqz(const std::vector<TransferFunction>& sections, const ComplexVector& w)
{
    ComplexVector response(w.size(), Complex(1.0, 0.0));
    for (const TransferFunction& section : sections)
        response = response * freqz(section.b, section.a, w);
    return response;
}

// At fc the response is amplitude squared, 10^(gainDb/20), so 20 dB gives a factor of 10. A gain
// of 0 dB makes numerator and denominator equal and the filter flat. Everything is divided by a0,
// so the denominator starts with 1.
TransferFunction peakFilter(double fc, double q, double gainDb)
{
    const double amplitude = std::pow(10.0, gainDb / 40.0);
    const double omega = kTwoPi * fc / kSampleRate;
    // q must not be 0; ResponseCache adds 1e-6 to it, which keeps a stored 0 finite. A larger q
    // narrows the peak.
    const double alpha = std::sin(omega) / 2.0 / q;
    const double a0 = 1.0 + alpha / amplitude;
    const double cosine = -2.0 * std::cos(omega) / a0;
    return {ComplexVector{Complex((1.0 + alpha * amplitude) / a0, 0.0), Complex(cosine, 0.0),
                          Complex((1.0 - alpha * amplitude) / a0, 0.0)},
            ComplexVector{Complex(1.0, 0.0), Complex(cosine, 0.0), Complex((1.0 - alpha / amplitude) / a0, 0.0)}};
}

ComplexVector divideScalar(const ComplexVector& v, double x)
{
    return mapped(v, [x](Complex value) { return value / x; });
}

ComplexVector multiplyScalar(const ComplexVector& v, double x)
{
    return mapped(v, [x](Complex value) { return value * x; });
}

ComplexVector multiplyComplex(const ComplexVector& v, Complex c)
{
    return mapped(v, [c](Complex value) { return value * c; });
}

// The empty product is 1, which the gain formulas need because the Butterworth prototype has no
// zeros.
Complex prod(const ComplexVector& v)
{
    Complex result(1.0, 0.0);
    for (const Complex& value : v)
        result *= value;
    return result;
}

ComplexVector addArrayComplex(double x, const ComplexVector& v)
{
    return mapped(v, [x](Complex value) { return x + value; });
}

ComplexVector subtractArrayComplex(double x, const ComplexVector& v)
{
    return mapped(v, [x](Complex value) { return x - value; });
}

ComplexVector divideArrayComplex(double x, const ComplexVector& v)
{
    return mapped(v, [x](Complex value) { return quotient(Complex(x, 0.0), value); });
}

ComplexVector divide(const ComplexVector& v, const ComplexVector& u)
{
    return v / u;
}

} // namespace korvell::filters
