// Writes one short sound file for each container and encoding the installed
// libsndfile writes (FLAC, Ogg Vorbis and Opus, MP3, ADPCM, A-law, CAF ...),
// as seeds for the sound-file fuzzer: mutations of a valid file reach each
// decoder, which the uninstrumented library would not show the fuzzer itself.
// Usage: sound_seed_writer FOLDER

#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

// One row per seed. The name is appended to the folder, so two rows with the same name would leave
// a single file. The format joins a container and an encoding with a bitwise or.
struct Kind {
    const char* name;
    int format;
    int channels;
};

// A rate the Opus encoder takes, as it accepts only 8, 12, 16, 24 and 48 kHz.
constexpr int kRate = 48000;
// Counted per channel: 960 / 48000 is 20 ms, so the seeds stay small.
constexpr int kFrames = 960;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const Kind kinds[] = {
        {"pcm-u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1},
        {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1},
        {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1},
        {"ima-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2},
        {"ms-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1},
        {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1},
        {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1},
        {"pcm24-3ch.wavex", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 3},
        {"pcm16.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2},
        {"float.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 2},
        {"alaw.aifc", SF_FORMAT_AIFF | SF_FORMAT_ALAW, 1},
        {"float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2},
        {"g721.au", SF_FORMAT_AU | SF_FORMAT_G721_32, 1},
        {"alac16.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_16, 2},
        {"pcm16.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1},
        {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
        {"pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
        {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 1},
        {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1},
        {"pcm16.nist", SF_FORMAT_NIST | SF_FORMAT_PCM_16, 1},
        {"float.ircam", SF_FORMAT_IRCAM | SF_FORMAT_FLOAT, 1},
        {"pcm16.voc", SF_FORMAT_VOC | SF_FORMAT_PCM_16, 1},
        {"pcm24.paf", SF_FORMAT_PAF | SF_FORMAT_PCM_24, 1},
        {"pcm16.svx", SF_FORMAT_SVX | SF_FORMAT_PCM_16, 1},
        {"double.mat5", SF_FORMAT_MAT5 | SF_FORMAT_DOUBLE, 2},
        {"dpcm16.xi", SF_FORMAT_XI | SF_FORMAT_DPCM_16, 1},
        {"pcm16.htk", SF_FORMAT_HTK | SF_FORMAT_PCM_16, 1},
        {"pcm16.sds", SF_FORMAT_SDS | SF_FORMAT_PCM_16, 1},
        {"pcm16.avr", SF_FORMAT_AVR | SF_FORMAT_PCM_16, 1},
        {"pcm16.mpc2k", SF_FORMAT_MPC2K | SF_FORMAT_PCM_16, 1},
        {"nms-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_32, 1},
    };
    int written = 0;
    for (const Kind& kind : kinds) {
        // Zeroed anew for each kind, as sf_open may write into it and nothing should carry over to
        // the next format.
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = kind.channels;
        info.format = kind.format;
        // A refused pair of container and encoding is skipped before a file is created for it.
        if (!sf_format_check(&info))
            continue;
        const std::string path = std::string(argv[1]) + "/" + kind.name;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!file)
            continue; // a format this build of libsndfile does not write
        // Interleaved: a stereo kind needs 960 * 2 = 1920 floats, while sf_writef_float counts
        // frames and gets 960 for any channel count.
        std::vector<float> samples(static_cast<std::size_t>(kFrames * kind.channels));
        // Half of full scale keeps clear of clipping. The index counts samples, not frames: mono
        // gives 0.07 * 48000 / (2 * pi), about 535 Hz, and stereo moves on 0.14 per frame, about
        // 1070 Hz.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(0.5 * std::sin(0.07 * static_cast<double>(i)));
        sf_writef_float(file, samples.data(), kFrames);
        // Closing writes out what the encoder still holds, completes the header and frees the
        // handle.
        sf_close(file);
        ++written;
    }
    // Skipped kinds show only in this count, as the exit code stays 0.
    std::printf("%d\n", written);
    return 0;
}
