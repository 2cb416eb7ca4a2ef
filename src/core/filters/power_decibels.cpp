#include "core/filters/power_decibels.h"

#include "core/filters/vector_clones.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace korvell::filters {

namespace {

// ln(x) = e·ln 2 + ln(m) with x = m·2^e and m in [√½, √2); ln(m) = 2·atanh(s)
// with s = (m − 1)/(m + 1), |s| < 0.172, so the series to s^13 leaves less
// than 5e-13 of ln(m).
constexpr std::uint64_t kMantissaMask = 0x000FFFFFFFFFFFFFull;
constexpr std::uint64_t kOne = 0x3FF0000000000000ull;
constexpr std::uint64_t kSqrtHalf = 0x3FE6A09E667F3BCDull;
// A double 2^52 + k read from bits 0x4330000000000000 | k: turns the biased
// exponent into a double with integer operations only (no packed int64-to-double
// conversion is needed, so the loop vectorises on plain SSE2).
constexpr std::uint64_t kTwoTo52 = 0x4330000000000000ull;
constexpr double kTwoTo52Double = 4503599627370496.0;
constexpr double kLn2 = 0.6931471805599453;
// 10 / ln 10: ln of a power to decibels.
constexpr double kDecibelsPerNeper = 4.342944819032518;

inline double fastDecibels(double x)
{
    // Shift so that the mantissa lands in [√½, √2) and the exponent follows.
    const std::uint64_t shifted = std::bit_cast<std::uint64_t>(x) + (kOne - kSqrtHalf);
    const double exponent = std::bit_cast<double>(kTwoTo52 | (shifted >> 52)) - (kTwoTo52Double + 1023.0);
    const double m = std::bit_cast<double>((shifted & kMantissaMask) + kSqrtHalf);
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double series =
        1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11 + s2 * (1.0 / 13))))));
    return kDecibelsPerNeper * (exponent * kLn2 + 2.0 * s * series);
}

} // namespace

KORVELL_VECTOR_CLONES void powerToDecibels(std::span<const double> power, std::span<double> decibels)
{
    const std::size_t n = power.size() < decibels.size() ? power.size() : decibels.size();
    const double* in = power.data();
    double* out = decibels.data();
    // The series holds for positive normal numbers, whose biased exponent is 1
    // to 2046 with no sign bit; both shifts below are zero exactly for those.
    // An OR of integers keeps the loop vectorised; zero, infinity, NaN,
    // negatives and subnormals are rare and take the library's log10.
    std::uint64_t outside = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t biased = std::bit_cast<std::uint64_t>(in[i]) >> 52;
        outside |= ((biased - 1) >> 11) | ((biased + 1) >> 11);
        out[i] = fastDecibels(in[i]);
    }
    if (outside == 0)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t biased = std::bit_cast<std::uint64_t>(in[i]) >> 52;
        if ((((biased - 1) >> 11) | ((biased + 1) >> 11)) != 0)
            out[i] = 10.0 * std::log10(in[i]);
    }
}

} // namespace korvell::filters
