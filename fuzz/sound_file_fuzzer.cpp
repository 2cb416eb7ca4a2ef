// Feeds arbitrary bytes to the sound-file reader of the analyser's test source,
// through the same decoding the file path uses. A read sound must be what the
// analyser can take (a rate it accepts, a sane channel count, finite samples
// within the bound, no more frames than allowed); a refused one must say why.

#include "core/rta/audio_file_reader.h"
#include "core/rta/rta_settings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

using namespace korvell;

namespace {

// Smaller than the reader's own bound so that inputs reaching it (a few bytes of
// compressed silence can hold millions of frames) stay quick; the same code cuts.
constexpr std::size_t kFrames = std::size_t{1} << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const AudioFileResult read = AudioFileReader::read(std::span(data, size), kFrames);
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
