#pragma once

#include <span>

namespace korvell::filters {

// 10·log10(power[i]) into decibels[i] (both of the same length), as the curve
// converts the squared magnitude of its response on every drag movement. The
// logarithm is split into the binary exponent and a short series on the
// mantissa, which the compiler evaluates several points at a time; it stays
// within 1e-11 dB of the library's log10. As log10: zero gives -inf, infinity
// +inf, a negative number or NaN gives NaN; subnormals are handled too.
void powerToDecibels(std::span<const double> power, std::span<double> decibels);

} // namespace korvell::filters
