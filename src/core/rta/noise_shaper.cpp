/*
 * Makes one random pink spectrum up front and turns it into a fresh loop for each set of gains.
 * The constructor settles phases, magnitudes and the inverse FFT plan; through scales a copy of
 * the spectrum and transforms it. The stored spectrum is never altered, so gains do not accumulate
 * from call to call. Calls on one object must not overlap, because the transform uses scratch
 * memory inside the shared plan.
 */
#include "core/rta/noise_shaper.h"

#include <kiss_fftr.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

namespace korvell {

NoiseShaper::NoiseShaper(std::size_t length, int sampleRate, double rms, std::uint32_t seed)
    : length_(length), binHz_(static_cast<double>(sampleRate) / static_cast<double>(length))
{
    if (length < 4 || length % 2 != 0)
        throw std::invalid_argument("the noise loop needs an even length of at least 4 samples");
    const std::size_t half = length / 2;
    // As PeriodicNoise: the inverse transform is unnormalised, so the loop's
    // mean square is twice the sum of the squared bin magnitudes.
    double sumSquares = 0.0;
    for (std::size_t k = 1; k < half; ++k)
        sumSquares += 1.0 / static_cast<double>(k);
    const double scale = rms / std::sqrt(2.0 * sumSquares);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
    re_.assign(half + 1, 0.0);
    im_.assign(half + 1, 0.0);
    // Phases are drawn one per bin in ascending order, so changing the order or the number of
    // draws changes the loop a seed gives. Bin 0 and the top bin stay zero.
    for (std::size_t k = 1; k < half; ++k) {
        const double angle = phase(random);
        const double magnitude = scale / std::sqrt(static_cast<double>(k));
        re_[k] = magnitude * std::cos(angle);
        im_[k] = magnitude * std::sin(angle);
    }
    inverse_ = kiss_fftr_alloc(static_cast<int>(length), 1, nullptr, nullptr);
    if (!inverse_)
        throw std::invalid_argument("no inverse FFT of " + std::to_string(length) + " points");
}

NoiseShaper::~NoiseShaper()
{
    kiss_fftr_free(inverse_);
}

std::vector<float> NoiseShaper::through(std::span<const double> gainDb) const
{
    if (gainDb.size() != binCount())
        throw std::invalid_argument("one gain per bin is needed");
    std::vector<kiss_fft_cpx> bins(binCount(), kiss_fft_cpx{0.0f, 0.0f});
    for (std::size_t k = 1; k + 1 < bins.size(); ++k) {
        // The bin keeps its initial zero, so a gain of minus infinity means silence.
        if (!std::isfinite(gainDb[k]))
            continue;
        // This is 10^(dB/20) written with exp: 20 dB gives a factor of 10, -20 dB gives 0.1.
        const double g = std::exp(gainDb[k] * (std::numbers::ln10 / 20.0));
        bins[k] = {static_cast<float>(re_[k] * g), static_cast<float>(im_[k] * g)};
    }
    std::vector<float> samples(length_);
    kiss_fftri(inverse_, bins.data(), samples.data());
    return samples;
}

} // namespace korvell
