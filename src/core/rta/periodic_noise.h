#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace korvell {

// Test noise made in the frequency domain: every FFT bin of a loop of the given
// length gets an exact magnitude and a random phase, so played in a loop the
// noise has precisely the intended spectrum (pink: -3 dB per octave; white:
// flat) instead of an approximation by filters.
class PeriodicNoise {
  public:
    PeriodicNoise() = delete;

    // length is even (a power of two is fastest); rms is the loop's RMS level
    // (full scale 1). The same seed gives the same loop.
    static std::vector<float> pink(std::size_t length, double rms, std::uint32_t seed = 1);
    static std::vector<float> white(std::size_t length, double rms, std::uint32_t seed = 1);
    // Pink noise heard through a response: every bin is moved by gainDb at its
    // frequency (sampleRate / length apart). rms is the level of the pink
    // noise before the response, so a response that boosts makes it louder.
    static std::vector<float> pinkThrough(std::size_t length, int sampleRate, double rms, std::uint32_t seed,
                                          const std::function<double(double frequency)>& gainDb);
};

} // namespace korvell
