#include "core/rta/audio_file_reader.h"

#include "core/rta/rta_settings.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

namespace korvell {

namespace {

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

bool rateAccepted(int rate)
{
    RtaSettings settings;
    settings.sampleRate = rate;
    return settings.problem().empty();
}

} // namespace

AudioFileResult AudioFileReader::read(const std::string& path, std::size_t maxFrames)
{
    using Problem = AudioFileResult::Problem;
    // A FIFO or a device would block or never end; only plain files are read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return failure(Problem::CannotOpen, "not a readable file: \"" + path + "\"");

    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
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
    if (info.channels < 1 || info.channels > kMaxChannels)
        return failure(Problem::TooManyChannels, std::to_string(info.channels) + " channels");
    if (!rateAccepted(info.samplerate))
        return failure(Problem::SampleRate, std::to_string(info.samplerate) + " Hz");

    AudioFileResult result;
    result.sampleRate = info.samplerate;
    result.channels = info.channels;
    // The header's frame count is not trusted: reading stops at the data's end
    // or at maxFrames, whichever comes first.
    constexpr sf_count_t kChunkFrames = 4096;
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * static_cast<std::size_t>(info.channels));
    const float scale = 1.0f / static_cast<float>(info.channels);
    while (result.samples.size() < maxFrames) {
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
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return failure(Problem::ReadFailed, sf_strerror(file.get()));
    if (result.samples.empty())
        return failure(Problem::NoAudio, "no frames");
    if (result.samples.size() >= maxFrames) {
        float probe[kMaxChannels];
        result.shortened = sf_readf_float(file.get(), probe, 1) > 0;
    }
    return result;
}

} // namespace korvell
