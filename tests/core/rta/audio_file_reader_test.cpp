/*
 * Checks how AudioFileReader turns sound files into mono samples and how it refuses what it cannot
 * use. Test files are built in memory as byte strings, some valid and some deliberately wrong.
 * Nearly every one goes through readBoth(), which reads it from disk and from memory and demands
 * the same result from both paths. The tests cover encodings and mixing, extreme float values,
 * size limits against false headers, and the problem reported for each broken file.
 */
#include "core/rta/audio_file_reader.h"
#include "support/core/fuzz_seeds.h"
#include "support/core/wav_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <unistd.h>

namespace korvell {
namespace {

using Encoding = WavBytes::Encoding;
using Problem = AudioFileResult::Problem;

class AudioFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders. The test name is available because SetUp() runs inside a test.
        folder = std::filesystem::temp_directory_path() /
                 ("korvell-audio-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (folder / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed out. Binary mode keeps newline bytes as they are.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The file read from disk and the same bytes read from memory: both give
    // the same result, which is returned.
    AudioFileResult readBoth(const std::string& bytes, std::size_t maxFrames = AudioFileReader::kMaxFrames) const
    {
        fuzz_seeds::keepSound(bytes);
        const AudioFileResult fromFile = AudioFileReader::read(write("sound.wav", bytes), maxFrames);
        // The span only views the string, which outlives the call.
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const AudioFileResult fromMemory = AudioFileReader::read(std::span(data, bytes.size()), maxFrames);
        // Only EXPECT works here, since the ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(fromFile.problem, fromMemory.problem) << fromFile.detail << " / " << fromMemory.detail;
        EXPECT_EQ(fromFile.detail, fromMemory.detail);
        // Compared exactly, without tolerance. A NaN left in the samples would fail here, as it
        // never equals itself.
        EXPECT_EQ(fromFile.samples, fromMemory.samples);
        EXPECT_EQ(fromFile.sampleRate, fromMemory.sampleRate);
        EXPECT_EQ(fromFile.channels, fromMemory.channels);
        EXPECT_EQ(fromFile.shortened, fromMemory.shortened);
        return fromMemory;
    }

    std::filesystem::path folder;
};

// An RF64 header (64-bit sizes) whose data chunk claims dataBytes, then data.
std::string rf64(std::uint64_t dataBytes, const std::string& data)
{
    // Appends the value lowest byte first, as WAV files store numbers: 28 in 4 bytes becomes 1C 00
    // 00 00.
    const auto put = [](std::string& out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::string out = "RF64";
    // All ones in a 32-bit size field says that the real size is in the ds64 chunk. The data chunk
    // below does the same.
    put(out, 0xFFFFFFFFu, 4);
    out += "WAVEds64";
    // Three 8-byte numbers and one 4-byte count: 28 bytes.
    put(out, 28, 4);
    // The 72 is everything after the first 8 bytes except the data: 4 for WAVE, 36 for ds64, 24
    // for fmt and 8 for the data header.
    put(out, dataBytes + 72, 8); // the whole file
    put(out, dataBytes, 8);
    put(out, dataBytes / 2, 8); // frames of 16-bit mono
    put(out, 0, 4);
    out += "fmt ";
    put(out, 16, 4);
    put(out, 1, 2);     // PCM
    put(out, 1, 2);     // mono
    put(out, 48000, 4); // rate
    // 48000 frames of 2 bytes each.
    put(out, 96000, 4); // bytes per second
    put(out, 2, 2);     // block
    put(out, 16, 2);    // bits
    out += "data";
    put(out, 0xFFFFFFFFu, 4);
    return out + data;
}

// Each encoding and channel count reads back to the samples written, every
// frame's channels mixed into one.
TEST_F(AudioFileReaderTest, ReadsEachEncodingMixedToMono)
{
    struct Case {
        Encoding encoding;
        int channels;
        int rate;
        double tolerance; // the encoding's step
    };
    // The PCM steps are one part in 2^15 for 16 bits and one in 2^23 for 24 bits.
    const Case cases[] = {
        {Encoding::Pcm16, 1, 48000, 1.0 / 32768},  {Encoding::Pcm16, 2, 44100, 1.0 / 32768},
        {Encoding::Pcm24, 1, 96000, 1.0 / 8388608}, {Encoding::Pcm24, 2, 48000, 1.0 / 8388608},
        {Encoding::Float32, 1, 32000, 1e-7},        {Encoding::Float32, 2, 192000, 1e-7},
    };
    for (const Case& c : cases) {
        std::vector<double> interleaved;
        std::vector<double> expected;
        for (int frame = 0; frame < 300; ++frame) {
            // Both signals stay well inside -1 to 1, so nothing clips. They also differ, so a
            // dropped channel would show: frame 0 has 0 and -0.3 and must mix to -0.15.
            const double left = 0.6 * std::sin(0.05 * frame);
            const double right = c.channels == 2 ? -0.3 + 0.001 * frame : left;
            interleaved.push_back(left);
            if (c.channels == 2)
                interleaved.push_back(right);
            // With one channel, right equals left and the mean is the sample itself.
            expected.push_back((left + right) / 2.0);
        }
        const AudioFileResult read = readBoth(WavBytes::make(c.encoding, c.channels, c.rate, interleaved));
        ASSERT_TRUE(read) << read.detail;
        EXPECT_EQ(read.sampleRate, c.rate);
        EXPECT_EQ(read.channels, c.channels);
        EXPECT_FALSE(read.shortened);
        // Fatal on purpose, because the loop below indexes both vectors.
        ASSERT_EQ(read.samples.size(), expected.size());
        // Two steps leave room for rounding when writing and when mixing.
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(read.samples[i], expected[i], 2 * c.tolerance) << i << " rate " << c.rate;
    }
}

// A float file may hold anything: what is not a number plays as silence and
// huge values are bounded.
TEST_F(AudioFileReaderTest, HostileFloatValuesAreTamed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const AudioFileResult read = readBoth(WavBytes::make(Encoding::Float32, 1, 48000, {nan, inf, -1e30, 0.5}));
    ASSERT_TRUE(read) << read.detail;
    ASSERT_EQ(read.samples.size(), 4u);
    EXPECT_EQ(read.samples[0], 0.0f);
    // Infinity becomes silence like NaN; only finite values are limited to the maximum.
    EXPECT_EQ(read.samples[1], 0.0f);
    EXPECT_EQ(read.samples[2], -AudioFileReader::kMaxMagnitude);
    // An ordinary value must pass unchanged, and 0.5 is exact in binary, so no tolerance is
    // needed.
    EXPECT_EQ(read.samples[3], 0.5f);
}

// A long file is read only up to the limit, and says so; a header that
// claims more data than the file holds plays what is there.
TEST_F(AudioFileReaderTest, SizesAreBoundedAndHeadersNotTrusted)
{
    const std::vector<double> samples(1000, 0.25);
    const std::string full = WavBytes::make(Encoding::Pcm16, 1, 48000, samples);
    const AudioFileResult cut = readBoth(full, 100);
    ASSERT_TRUE(cut) << cut.detail;
    EXPECT_EQ(cut.samples.size(), 100u);
    EXPECT_TRUE(cut.shortened);
    // A limit equal to the length cuts nothing off, so the result must not be marked as shortened.
    const AudioFileResult exact = readBoth(full, 1000);
    ASSERT_TRUE(exact);
    EXPECT_FALSE(exact.shortened);

    // The header claims almost 2 GiB of samples, but only six bytes follow.
    std::string lying = WavBytes::header(1, 1, 48000, 16, 0x7FFFFF00u);
    // Each pair is 0x2000 with the low byte first: 8192 / 32768 = 0.25. The explicit size is
    // needed because the text would otherwise end at its first zero byte.
    lying += std::string("\x00\x20\x00\x20\x00\x20", 6); // three samples of 0.25
    const AudioFileResult truncated = readBoth(lying);
    ASSERT_TRUE(truncated) << truncated.detail;
    ASSERT_EQ(truncated.samples.size(), 3u);
    EXPECT_FLOAT_EQ(truncated.samples[2], 0.25f);

    // 64-bit sizes: 2^40 frames claimed, three present; nothing of the
    // claimed size is allocated (that would fail here and under the sanitizers).
    const AudioFileResult huge = readBoth(rf64(std::uint64_t{1} << 41, std::string("\x00\x20\x00\x20\x00\x20", 6)));
    ASSERT_TRUE(huge) << huge.detail;
    ASSERT_EQ(huge.samples.size(), 3u);
    EXPECT_FLOAT_EQ(huge.samples[0], 0.25f);
}

// Every broken file gets its own problem and no samples.
TEST_F(AudioFileReaderTest, BrokenFilesGetAClearProblem)
{
    const std::string good = WavBytes::make(Encoding::Pcm16, 1, 48000, std::vector<double>(64, 0.1));
    struct Case {
        const char* name;
        std::string bytes;
        Problem problem;
    };
    // Content that is not a sound file at all is NotAudio, while a RIFF start without a usable
    // format is Unreadable. The case with 100 channels has 200 bytes, one whole 16-bit frame, so
    // the channel count is the reason for refusal and not missing data.
    const Case cases[] = {
        {"empty", "", Problem::NotAudio},
        {"text", "Frequency,SPL\n20,80\n", Problem::NotAudio},
        {"riff only", std::string("RIFF\x24\x00\x00\x00WAVE", 12), Problem::Unreadable},
        {"cut in the header", good.substr(0, 30), Problem::Unreadable},
        {"no frames", WavBytes::header(1, 1, 48000, 16, 0), Problem::NoAudio},
        {"zero channels", WavBytes::header(1, 0, 48000, 16, 4) + "abcd", Problem::Unreadable},
        {"too many channels", WavBytes::header(1, 100, 48000, 16, 200) + std::string(200, '\0'),
         Problem::TooManyChannels},
        {"rate too low", WavBytes::header(1, 1, 1000, 16, 4) + std::string(4, '\0'), Problem::SampleRate},
        {"rate too high", WavBytes::header(3, 1, 768000, 32, 8) + std::string(8, '\0'), Problem::SampleRate},
        {"unknown codec", WavBytes::header(0x2000, 1, 48000, 16, 4) + std::string(4, '\0'), Problem::Unreadable},
        {"40-bit PCM", WavBytes::header(1, 1, 48000, 40, 10) + std::string(10, '\0'), Problem::Unreadable},
    };
    for (const Case& c : cases) {
        const AudioFileResult read = readBoth(c.bytes);
        EXPECT_EQ(read.problem, c.problem) << c.name << ": " << read.detail;
        EXPECT_TRUE(read.samples.empty()) << c.name;
        // Every refusal must also carry a text that explains it.
        EXPECT_FALSE(read.detail.empty()) << c.name;
    }
    // These go straight to read(), as there are no bytes to compare. Neither a folder nor a device
    // may be opened as a sound file, and /dev/zero would never reach an end.
    EXPECT_EQ(AudioFileReader::read((folder / "missing.wav").string()).problem, Problem::CannotOpen);
    EXPECT_EQ(AudioFileReader::read(folder.string()).problem, Problem::CannotOpen);
    EXPECT_EQ(AudioFileReader::read("/dev/zero").problem, Problem::CannotOpen);
}

} // namespace
} // namespace korvell
