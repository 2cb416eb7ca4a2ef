#include "core/measurement/band_magnitude.h"

#include "core/filters/filters.h"

#include <cmath>

namespace korvell {

BandMagnitude::BandMagnitude(const std::vector<double>& frequencies)
{
    _phi.reserve(frequencies.size());
    for (double f : frequencies) {
        const double half = std::sin(filters::kPi * f / filters::kSampleRate);
        _phi.push_back(half * half);
    }
}

void BandMagnitude::levels(const BandSetting& band, double* levels) const
{
    const TransferFunction tf = filters::peakFilter(band.frequency, band.q, band.gain);
    const double b0 = tf.b[0].real(), b1 = tf.b[1].real(), b2 = tf.b[2].real();
    const double a0 = tf.a[0].real(), a1 = tf.a[1].real(), a2 = tf.a[2].real();
    // |c0 + c1 e^{-jω} + c2 e^{-2jω}|² = (c0 + c1 + c2)² − 4(c0c1 + 4c0c2 + c1c2)φ + 16c0c2φ²
    // with φ = sin²(ω/2): unlike the cos ω form it keeps its precision for
    // low bands at low frequencies, where the three terms nearly cancel.
    const double sb = b0 + b1 + b2, sa = a0 + a1 + a2;
    const double nb0 = sb * sb, nb1 = -4.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2), nb2 = 16.0 * b0 * b2;
    const double na0 = sa * sa, na1 = -4.0 * (a0 * a1 + 4.0 * a0 * a2 + a1 * a2), na2 = 16.0 * a0 * a2;
    const std::size_t n = _phi.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double phi = _phi[i];
        const double numerator = nb0 + (nb1 + nb2 * phi) * phi;
        const double denominator = na0 + (na1 + na2 * phi) * phi;
        levels[i] = 10.0 * std::log10(numerator / denominator);
    }
}

} // namespace korvell
