/*
 * Builds noise loops by filling in a spectrum and running one inverse FFT over it. Pink and white
 * share one routine and differ only in how the magnitude falls with the bin number. Noise through
 * a response takes another path: it samples the gain function at each inner bin and leaves the
 * spectrum and the transform to a NoiseShaper made for that one call.
 */
#include "core/rta/periodic_noise.h"

#include "core/rta/noise_shaper.h"

#include <kiss_fftr.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace korvell {
namespace {

// exponent 0 makes white noise, -0.5 (amplitude per bin) pink noise.
std::vector<float> shaped(std::size_t length, double rms, std::uint32_t seed, double exponent)
{
    // A length of 2 would leave no bin between DC and the top one, making the sum below zero and
    // the scale infinite; the real FFT needs an even length.
    if (length < 4 || length % 2 != 0)
        throw std::invalid_argument("the noise loop needs an even length of at least 4 samples");
    const std::size_t half = length / 2;
    // The inverse transform is unnormalised: the loop's mean square is twice
    // the sum of the squared bin magnitudes, whatever the phases.
    double sumSquares = 0.0;
    // The exponent applies to amplitude, hence the doubling for power. White noise of length 8 has
    // three bins: the sum is 3, each squared magnitude is rms²/6, and twice their total is rms²
    // again.
    for (std::size_t k = 1; k < half; ++k)
        sumSquares += std::pow(static_cast<double>(k), 2.0 * exponent);
    const double scale = rms / std::sqrt(2.0 * sumSquares);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
    std::vector<kiss_fft_cpx> bins(half + 1, kiss_fft_cpx{0.0f, 0.0f});
    for (std::size_t k = 1; k < half; ++k) {
        const double angle = phase(random);
        const double magnitude = scale * std::pow(static_cast<double>(k), exponent);
        bins[k] = {static_cast<float>(magnitude * std::cos(angle)), static_cast<float>(magnitude * std::sin(angle))};
    }
    kiss_fftr_cfg config = kiss_fftr_alloc(static_cast<int>(length), 1, nullptr, nullptr);
    if (!config)
        throw std::invalid_argument("no inverse FFT of " + std::to_string(length) + " points");
    std::vector<float> samples(length);
    kiss_fftri(config, bins.data(), samples.data());
    kiss_fftr_free(config);
    return samples;
}

} // namespace

std::vector<float> PeriodicNoise::pink(std::size_t length, double rms, std::uint32_t seed)
{
    // Power falls as 1/k while each octave spans twice as many bins as the one below, so octaves
    // carry about equal power.
    return shaped(length, rms, seed, -0.5);
}

std::vector<float> PeriodicNoise::white(std::size_t length, double rms, std::uint32_t seed)
{
    return shaped(length, rms, seed, 0.0);
}

std::vector<float> PeriodicNoise::pinkThrough(std::size_t length, int sampleRate, double rms, std::uint32_t seed,
                                              const std::function<double(double frequency)>& gainDb)
{
    const NoiseShaper shaper(length, sampleRate, rms, seed);
    std::vector<double> gains(shaper.binCount());
    // The two end bins are skipped by the shaper as well, so gainDb is never asked about 0 Hz,
    // where a response over log frequency has no value.
    for (std::size_t bin = 1; bin + 1 < gains.size(); ++bin)
        gains[bin] = gainDb(shaper.frequency(bin));
    return shaper.through(gains);
}

} // namespace korvell
