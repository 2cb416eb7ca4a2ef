// Feeds arbitrary bytes to the sound-file reader of the analyser's test source,
// from memory and from a file holding the same bytes: both must give the same
// result. A read sound must be what the analyser can take (a rate it accepts, a
// sane channel count, finite samples within the bound, no more frames than
// allowed); a refused one must say why.

#include "core/rta/audio_file_reader.h"
#include "core/rta/rta_settings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>

using namespace korvell;

namespace {

// Smaller than the reader's own bound so that inputs reaching it (a few bytes of
// compressed silence can hold millions of frames) stay quick; the same code cuts.
constexpr std::size_t kFrames = std::size_t{1} << 18;

std::string scratchPath;

// libsndfile is not instrumented, so the fuzzer would see every format's
// decoder as the same few lines of ours and drop all seeds but one or two.
// Each distinct outcome stands in for its coverage: the decoder's own words
// for a refusal; for a sound, the file's signature, its channels, and its rate
// and length in powers of two.
__attribute__((used, section("__libfuzzer_extra_counters"))) std::uint8_t outcomes[1 << 14];

void countOutcome(const std::uint8_t* data, std::size_t size, const AudioFileResult& read)
{
    std::uint64_t hash = 1469598103934665603ULL;
    const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ULL; };
    using Problem = AudioFileResult::Problem;
    mix(static_cast<std::uint64_t>(read.problem));
    if (read.problem == Problem::NotAudio || read.problem == Problem::Unreadable ||
        read.problem == Problem::ReadFailed) {
        for (const char c : read.detail)
            mix(static_cast<unsigned char>(c));
    } else if (read) {
        // Most formats begin with a name ("RIFF", "fLaC", "OggS"); where the
        // first bytes are numbers instead, every value would count as new.
        const bool named =
            size >= 4 && std::all_of(data, data + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
        for (std::size_t i = 0; named && i < 4; ++i)
            mix(data[i]);
        mix(static_cast<std::uint64_t>(read.channels));
        mix(static_cast<std::uint64_t>(std::bit_width(static_cast<unsigned>(read.sampleRate))));
        mix(static_cast<std::uint64_t>(std::bit_width(read.samples.size())));
        mix(read.shortened ? 1 : 0);
    }
    std::uint8_t& counter = outcomes[hash % sizeof outcomes];
    if (counter < 255)
        ++counter;
}

bool same(const AudioFileResult& a, const AudioFileResult& b)
{
    return a.problem == b.problem && a.detail == b.detail && a.samples == b.samples && a.sampleRate == b.sampleRate &&
           a.channels == b.channels && a.shortened == b.shortened;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    scratchPath =
        (std::filesystem::temp_directory_path() / ("korvell-sound-fuzz-" + std::to_string(::getpid()))).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const AudioFileResult read = AudioFileReader::read(std::span(data, size), kFrames);
    if (std::FILE* file = std::fopen(scratchPath.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) == 0 && written && !same(read, AudioFileReader::read(scratchPath, kFrames)))
            __builtin_trap(); // the file and its bytes in memory read differently
        std::remove(scratchPath.c_str());
    }
    countOutcome(data, size, read);
    if (!read) {
        if (read.detail.empty() || !read.samples.empty() || read.shortened)
            __builtin_trap(); // a refusal without a reason, or with half a sound
        return 0;
    }
    RtaSettings settings;
    settings.sampleRate = read.sampleRate;
    if (!settings.problem().empty())
        __builtin_trap(); // a rate the analyser refuses
    if (read.channels < 1 || read.channels > AudioFileReader::kMaxChannels)
        __builtin_trap();
    if (read.samples.empty() || read.samples.size() > kFrames)
        __builtin_trap();
    if (read.shortened && read.samples.size() != kFrames)
        __builtin_trap(); // cut short before the bound
    for (const float s : read.samples)
        if (!std::isfinite(s) || std::fabs(s) > AudioFileReader::kMaxMagnitude)
            __builtin_trap();
    return 0;
}
