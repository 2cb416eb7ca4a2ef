/*
 * Decodes a sound file, from disk or from memory, into mono float samples through libsndfile. Each
 * read overload wraps its input in a source struct whose static functions form the virtual I/O
 * table, and hands both to decode. There the channel count and rate are checked before any sample
 * is read, then the frames are mixed chunk by chunk up to the limit. Problems come back inside
 * AudioFileResult.
 */
#include "core/rta/audio_file_reader.h"

#include "core/rta/rta_settings.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace korvell {

namespace {

// Lets a unique_ptr close the decoder on every way out of decode, while the source it reads from
// still exists in the caller.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

AudioFileResult failure(AudioFileResult::Problem problem, std::string detail)
{
    AudioFileResult result;
    result.problem = problem;
    result.detail = std::move(detail);
    return result;
}

// Asks the analyser's own settings check, with the other settings at their defaults, so the
// accepted rates are defined in one place.
bool rateAccepted(int rate)
{
    RtaSettings settings;
    settings.sampleRate = rate;
    return settings.problem().empty();
}

// The file's bytes as libsndfile's virtual I/O sees them: a file on disk or
// bytes in memory, so both are decoded by the same code.
struct FileSource {
    std::FILE* file = nullptr;
    sf_count_t size = 0;

    static sf_count_t length(void* self) { return static_cast<FileSource*>(self)->size; }
    static sf_count_t seek(sf_count_t offset, int whence, void* self)
    {
        auto* source = static_cast<FileSource*>(self);
        // fseek reports only success or failure, while libsndfile expects the new position, so
        // tell supplies it.
        if (std::fseek(source->file, static_cast<long>(offset), whence) != 0)
            return -1;
        return tell(self);
    }
    static sf_count_t read(void* to, sf_count_t count, void* self)
    {
        // A negative count would turn into a huge size_t in the call below.
        if (count <= 0)
            return 0;
        return static_cast<sf_count_t>(
            std::fread(to, 1, static_cast<std::size_t>(count), static_cast<FileSource*>(self)->file));
    }
    static sf_count_t tell(void* self) { return std::ftell(static_cast<FileSource*>(self)->file); }
};

struct MemorySource {
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;

    static sf_count_t length(void* self)
    {
        return static_cast<sf_count_t>(static_cast<MemorySource*>(self)->bytes.size());
    }
    static sf_count_t seek(sf_count_t offset, int whence, void* self)
    {
        auto* source = static_cast<MemorySource*>(self);
        // The origin for the offset: with 100 bytes, SEEK_END and -44 lead to position 56, while
        // -101 is refused.
        const sf_count_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? length(self) : 0;
        // As in a file: before the start is refused, past the end is allowed
        // (reads there give nothing); a hostile offset must not wrap around.
        if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base)
            return -1;
        source->position = base + offset;
        return source->position;
    }
    static sf_count_t read(void* to, sf_count_t count, void* self)
    {
        auto* source = static_cast<MemorySource*>(self);
        // A seek may have left the position past the end; the difference is then negative and
        // counts as nothing left.
        const sf_count_t left = std::max<sf_count_t>(0, length(self) - source->position);
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
        if (n > 0)
            std::memcpy(to, source->bytes.data() + source->position, static_cast<std::size_t>(n));
        source->position += n;
        return n;
    }
    static sf_count_t tell(void* self) { return static_cast<MemorySource*>(self)->position; }
};

// The I/O table has a slot for writing, but files are opened for reading only; 0 means that no
// byte was written.
sf_count_t refuseWrite(const void*, sf_count_t, void*) { return 0; }

template <typename Source>
SF_VIRTUAL_IO virtualIo()
{
    // SF_VIRTUAL_IO is filled by position: length, seek, read, write, tell.
    return {&Source::length, &Source::seek, &Source::read, &refuseWrite, &Source::tell};
}

AudioFileResult decode(SF_VIRTUAL_IO io, void* source, std::size_t maxFrames)
{
    using Problem = AudioFileResult::Problem;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &info, source));
    if (!file) {
        // After a failed open there is no handle, so the error is asked for with a null one. The
        // text is copied at once because it belongs to the library.
        const int code = sf_error(nullptr);
        const std::string detail = sf_strerror(nullptr);
        switch (code) {
        case SF_ERR_UNRECOGNISED_FORMAT:
            return failure(Problem::NotAudio, detail);
        case SF_ERR_SYSTEM:
            return failure(Problem::CannotOpen, detail);
        default:
            // A broken header and an encoding libsndfile does not implement
            // come with many finer codes of its own.
            return failure(Problem::Unreadable, detail);
        }
    }
    // The lower bound keeps the scale below from dividing by zero; the upper one limits the chunk
    // and lets a frame fit the probe array.
    if (info.channels < 1 || info.channels > AudioFileReader::kMaxChannels)
        return failure(Problem::TooManyChannels, std::to_string(info.channels) + " channels");
    if (!rateAccepted(info.samplerate))
        return failure(Problem::SampleRate, std::to_string(info.samplerate) + " Hz");

    AudioFileResult result;
    result.sampleRate = info.samplerate;
    result.channels = info.channels;
    // The header's frame count is not trusted: reading stops at the data's end
    // or at maxFrames, whichever comes first.
    constexpr sf_count_t kChunkFrames = 4096;
    constexpr float kMaxMagnitude = AudioFileReader::kMaxMagnitude;
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * static_cast<std::size_t>(info.channels));
    // Channels are averaged, not summed, so the mix stays within kMaxMagnitude: 0.5 and 0.3 give
    // 0.4. A sample skipped as not finite still counts in the divisor.
    const float scale = 1.0f / static_cast<float>(info.channels);
    while (result.samples.size() < maxFrames) {
        // The last request is cut to fit: a limit of 10000 frames is read as 4096, 4096 and 1808.
        const auto wanted =
            static_cast<sf_count_t>(std::min<std::size_t>(kChunkFrames, maxFrames - result.samples.size()));
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), wanted);
        if (got <= 0)
            break;
        for (sf_count_t frame = 0; frame < got; ++frame) {
            float sum = 0.0f;
            for (int channel = 0; channel < info.channels; ++channel) {
                const float s = chunk[static_cast<std::size_t>(frame * info.channels + channel)];
                // A float file may hold anything; what is not a number is silence.
                if (std::isfinite(s))
                    sum += std::clamp(s, -kMaxMagnitude, kMaxMagnitude);
            }
            result.samples.push_back(sum * scale);
        }
        if (got < wanted)
            break;
    }
    // Tested before the empty check, so an error in the first chunk is reported as ReadFailed and
    // not as NoAudio. Frames decoded before the error are dropped, since failure builds a new
    // result.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return failure(Problem::ReadFailed, sf_strerror(file.get()));
    if (result.samples.empty())
        return failure(Problem::NoAudio, "no frames");
    // Reaching the limit does not show whether more follows, so one further frame is tried; a file
    // of exactly maxFrames is not marked as shortened.
    if (result.samples.size() >= maxFrames) {
        float probe[AudioFileReader::kMaxChannels];
        result.shortened = sf_readf_float(file.get(), probe, 1) > 0;
    }
    return result;
}

} // namespace

AudioFileResult AudioFileReader::read(const std::string& path, std::size_t maxFrames)
{
    // A FIFO or a device would block or never end; only plain files are read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return failure(AudioFileResult::Problem::CannotOpen, "not a readable file: \"" + path + "\"");
    const auto length = std::filesystem::file_size(path, ec);
    // With an error from file_size the file is not opened at all, and the null pointer falls into
    // the check below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(ec ? nullptr : std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return failure(AudioFileResult::Problem::CannotOpen, "cannot open \"" + path + "\"");
    FileSource source{file.get(), static_cast<sf_count_t>(length)};
    return decode(virtualIo<FileSource>(), &source, maxFrames);
}

AudioFileResult AudioFileReader::read(std::span<const std::uint8_t> bytes, std::size_t maxFrames)
{
    // The bytes are viewed, not copied, and must stay valid until the call returns; the result
    // owns its samples.
    MemorySource source{bytes};
    return decode(virtualIo<MemorySource>(), &source, maxFrames);
}

} // namespace korvell
