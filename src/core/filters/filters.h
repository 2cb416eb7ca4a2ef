#pragma once

#include "core/filters/complex_vector.h"
#include "core/filters/transfer_function.h"
#include "core/filters/zpk.h"

#include <vector>

// The filter design mathematics behind the response curve: Butterworth
// crossovers designed through an analog prototype, pre-warping and the bilinear
// transform, peaking EQ biquads, and their responses on the unit circle.
// Crossovers of order 5 to 8 (-30, -36, -48 dB/oct) are drawn as cascaded
// second-order sections: expanded into one polynomial, an order-8 design with
// a low corner loses every significant digit of its response.
// Stateless free functions, all in double precision. Polynomials are stored
// highest power first.
namespace korvell::filters {

// The curve sample rate (four times 44.1 kHz); every design uses it.
inline constexpr double kSampleRate = 176400.0;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr int kLogspaceCount = 1024;

// ln(x) / ln(10).
double log10(double x);
// 20·log10(|v[i]|) for each element.
std::vector<double> db(const ComplexVector& v);
// 1024 values from 10^start to 10^stop, evenly spaced in the exponent.
ComplexVector logspace(double start, double stop);
// Element-wise product of all vectors, in list order; throws on a length mismatch.
ComplexVector complexArrayProd(const std::vector<ComplexVector>& vectors);
// e^(v[i]).
ComplexVector complexArrayExp(const ComplexVector& v);
// e^(v[i]·c).
ComplexVector complexArrayExp2(const ComplexVector& v, Complex c);
// Σ p[i]·x^(n−i) for each element x of v, n = len(p) − 1.
ComplexVector polyval(const ComplexVector& p, const ComplexVector& v);
// H(e^{jw}) at each angular frequency w[i] in radians per sample.
ComplexVector freqz(const ComplexVector& b, const ComplexVector& a, const ComplexVector& w);
// Coefficients of Π(x − r) over roots, highest power first.
ComplexVector poly(const ComplexVector& roots);
// Full discrete convolution, length len(x) + len(y) − 1.
ComplexVector convolve(const ComplexVector& x, const ComplexVector& y);
TransferFunction zpk2tf(const ComplexVector& zeros, const ComplexVector& poles, double gain);
int relativeDegree(const ComplexVector& zeros, const ComplexVector& poles);

// Butterworth analog prototype of order n; n <= 0 gives the empty system.
Zpk buttap(int order);
// Analog lowpass-to-lowpass transformation to cut-off wo.
Zpk lowpass(const Zpk& system, double wo);
// Analog lowpass-to-highpass transformation to cut-off wo.
Zpk highpass(const Zpk& system, double wo);
// Bilinear transform at a normalised sample rate of 2.
Zpk bilinearZpk(const Zpk& system);

// Digital Butterworth filters of the given order (0 or less: flat, b = a = [1]).
// The design always uses kSampleRate; sampleRate is accepted for callers that
// pass it and otherwise ignored.
TransferFunction lowpassFilter(int order, double cutoff, double sampleRate = kSampleRate);
TransferFunction highpassFilter(int order, double cutoff, double sampleRate = kSampleRate);
// The same designs in zero-pole-gain form, before they are expanded into
// polynomials: the form the curve evaluates.
Zpk lowpassZpk(int order, double cutoff);
Zpk highpassZpk(int order, double cutoff);
// The system as cascaded sections of at most second order, each pairing a
// complex root with its conjugate (or two real roots) so that every section has
// real coefficients; the gain goes into the first numerator. An empty system is
// one section b = a = [gain].
std::vector<TransferFunction> zpk2sos(const Zpk& system);
// The product of freqz over all sections.
ComplexVector sosfreqz(const std::vector<TransferFunction>& sections, const ComplexVector& w);
// Peaking biquad (Audio EQ Cookbook) at centre frequency fc Hz.
TransferFunction peakFilter(double fc, double q, double gainDb);

ComplexVector divideScalar(const ComplexVector& v, double x);
ComplexVector multiplyScalar(const ComplexVector& v, double x);
ComplexVector multiplyComplex(const ComplexVector& v, Complex c);
// Product of all elements; 1 + 0j for an empty vector.
Complex prod(const ComplexVector& v);
// x + v[i].
ComplexVector addArrayComplex(double x, const ComplexVector& v);
// x − v[i].
ComplexVector subtractArrayComplex(double x, const ComplexVector& v);
// (x + 0j) / v[i].
ComplexVector divideArrayComplex(double x, const ComplexVector& v);
// Element-wise v[i] / u[i]; throws on a length mismatch.
ComplexVector divide(const ComplexVector& v, const ComplexVector& u);

} // namespace korvell::filters
