#pragma once

#include "core/rta/audio_file_result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvell {

// Reads a sound file for the test source through libsndfile: WAV (PCM of 8 to
// 32 bits, 32 and 64-bit float, mono to many channels, any rate the analyser
// takes) and whatever else the installed libsndfile reads (FLAC, AIFF ...).
// Every channel is mixed into one, as a microphone hears one point. A file
// that cannot be read gets a problem, never a crash; hostile sizes are bounded
// by maxFrames.
class AudioFileReader {
public:
    AudioFileReader() = delete;

    // About three minutes at 48 kHz: 32 MB of mono samples.
    static constexpr std::size_t kMaxFrames = std::size_t{1} << 23;
    static constexpr int kMaxChannels = 64;
    // A float file's samples are kept within this many times full scale, so a
    // hostile value cannot overflow the analyser's single-precision sums.
    static constexpr float kMaxMagnitude = 8.0f;

    static AudioFileResult read(const std::string& path, std::size_t maxFrames = kMaxFrames);
    // The same for a file's bytes already in memory, decoded by the same code.
    static AudioFileResult read(std::span<const std::uint8_t> bytes, std::size_t maxFrames = kMaxFrames);
};

} // namespace korvell
