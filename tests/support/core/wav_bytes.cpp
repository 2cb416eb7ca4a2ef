/*
 * Builds the bytes of a WAV file in a string: a fixed 44-byte header, then the samples. make
 * derives the sizes and calls header, which trusts the numbers it is given, so a test can also
 * claim a data size that does not follow.
 */
#include "support/core/wav_bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korvell {

namespace {

// Appends the low bytes of value, lowest first, as RIFF wants: 0x1234 in two bytes becomes 34 12.
void put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string WavBytes::header(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                             std::uint16_t bits, std::uint32_t claimedDataBytes)
{
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36.
    put(out, 36 + claimedDataBytes, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, formatTag, 2);
    put(out, channels, 2);
    put(out, sampleRate, 4);
    // Two channels of 24 bits give 2 * 3 = 6 bytes a frame.
    const std::uint32_t blockAlign = channels * (bits / 8u);
    put(out, sampleRate * blockAlign, 4);
    put(out, blockAlign, 2);
    put(out, bits, 2);
    out += "data";
    put(out, claimedDataBytes, 4);
    return out;
}

std::string WavBytes::make(Encoding encoding, int channels, int sampleRate, const std::vector<double>& samples)
{
    const int bits = encoding == Encoding::Pcm16 ? 16 : encoding == Encoding::Pcm24 ? 24 : 32;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * static_cast<std::size_t>(bits / 8));
    std::string out = header(encoding == Encoding::Float32 ? 3 : 1, static_cast<std::uint16_t>(channels),
                             static_cast<std::uint32_t>(sampleRate), static_cast<std::uint16_t>(bits), dataBytes);
    for (const double s : samples) {
        switch (encoding) {
        case Encoding::Pcm16:
            // Full scale stops at 32767: 1.0 would otherwise round to 32768, whose low two bytes
            // read back as -32768.
            put(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(std::clamp(s, -1.0, 32767.0 / 32768.0) * 32768.0))), 2);
            break;
        case Encoding::Pcm24:
            put(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(std::clamp(s, -1.0, 8388607.0 / 8388608.0) * 8388608.0))), 3);
            break;
        case Encoding::Float32: {
            const float f = static_cast<float>(s);
            std::uint32_t raw = 0;
            std::memcpy(&raw, &f, sizeof raw);
            put(out, raw, 4);
            break;
        }
        }
    }
    return out;
}

} // namespace korvell
