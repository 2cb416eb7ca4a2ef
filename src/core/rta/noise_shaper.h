#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct kiss_fftr_state;

namespace korvell {

// Pink noise heard through a response that keeps changing (a simulated car
// whose EQ is being dragged): the loop's random phases and pink magnitudes
// are made once, so every new response costs one pass over the bins and one
// inverse FFT. The same length, rate, level and seed give the loop that
// PeriodicNoise::pinkThrough makes.
class NoiseShaper {
public:
    // length is even, at least 4 (a power of two is fastest).
    NoiseShaper(std::size_t length, int sampleRate, double rms, std::uint32_t seed);
    ~NoiseShaper();
    NoiseShaper(const NoiseShaper&) = delete;
    NoiseShaper& operator=(const NoiseShaper&) = delete;

    std::size_t length() const { return length_; }
    // The bins are 0 ... length / 2, sampleRate / length apart.
    std::size_t binCount() const { return length_ / 2 + 1; }
    double frequency(std::size_t bin) const { return static_cast<double>(bin) * binHz_; }

    // The loop through gainDb, one value per bin (binCount() of them; a value
    // that is not finite silences its bin). rms is the level before the
    // response, so a response that boosts makes it louder.
    std::vector<float> through(std::span<const double> gainDb) const;

private:
    std::size_t length_;
    double binHz_;
    std::vector<double> re_; // the pink spectrum, bins 0 ... length / 2
    std::vector<double> im_;
    kiss_fftr_state* inverse_ = nullptr;
};

} // namespace korvell
