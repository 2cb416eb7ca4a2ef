#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvell {

// WAV files built byte by byte for the audio file tests, independent of the
// library that reads them.
struct WavBytes {
    enum class Encoding { Pcm16, Pcm24, Float32 };

    // A RIFF/WAVE file of interleaved samples (full scale ±1).
    static std::string make(Encoding encoding, int channels, int sampleRate, const std::vector<double>& samples);
    // A header with free fields: the format tag, the channels, the rate, the
    // bits and the data chunk's size as the header claims it, then data.
    static std::string header(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                              std::uint16_t bits, std::uint32_t claimedDataBytes);
};

} // namespace korvell
