/*
 * Saves inputs used by tests as starting files for the fuzzers. Each public function shapes its
 * input into the bytes its fuzzer expects and passes them to keep, which applies the size limit
 * and writes the file. Received bytes and version-2 payloads share the "receive" folder and are
 * told apart by their first byte, 0 or 1.
 */
#include "support/core/fuzz_seeds.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace korvell::fuzz_seeds {

namespace {

namespace fs = std::filesystem;

// The fuzzers read at most this many bytes of an input (sound files more).
constexpr std::size_t kLongestSeed = 25000;
constexpr std::size_t kLongestSound = 65536;
constexpr std::size_t kLongestPresetJson = 262144;
constexpr std::size_t kLongestNotification = 32;

void keep(const char* fuzzer, const Bytes& bytes, std::size_t longest = kLongestSeed)
{
    // Read on each call; an unset or empty variable turns saving off. The limit applies to the
    // finished seed, including bytes added by the caller, and an oversized seed is skipped, not
    // cut.
    const char* folder = std::getenv("KORVELL_FUZZ_SEEDS");
    if (!folder || !*folder || bytes.empty() || bytes.size() > longest)
        return;
    // Named by content: tests running in parallel write the same input only once.
    std::uint64_t hash = 1469598103934665603ULL;
    for (const std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ULL;
    // Sixteen hex digits and the terminating zero fit in 24 characters.
    char name[24];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    // With an error code, a folder that cannot be created throws nothing; the stream then fails to
    // open and the write has no effect, so the test itself is not disturbed.
    std::error_code error;
    const fs::path target = fs::path(folder) / fuzzer;
    fs::create_directories(target, error);
    std::ofstream out(target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

void keepReceived(const Bytes& bytes)
{
    // The receive fuzzer's even first byte: then (length - 1, length bytes) per notification.
    Bytes seed{0};
    // For example, 70 bytes become 0, then 31 and 32 bytes, 31 and 32 bytes, 5 and 6 bytes: 74 in
    // all. Storing length - 1 is sound because a piece here holds at least one byte.
    for (std::size_t at = 0; at < bytes.size(); at += kLongestNotification) {
        const std::size_t length = std::min(kLongestNotification, bytes.size() - at);
        seed.push_back(static_cast<std::uint8_t>(length - 1));
        seed.insert(seed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    keep("receive", seed);
}

void keepVersion2Payload(const Bytes& payload)
{
    Bytes seed{1};
    seed.insert(seed.end(), payload.begin(), payload.end());
    keep("receive", seed);
}

void keepPreset(const Bytes& image)
{
    keep("preset", image);
}

void keepSound(std::string_view bytes)
{
    keep("sound_file", Bytes(bytes.begin(), bytes.end()), kLongestSound);
}

void keepCalibration(std::string_view text)
{
    keep("calibration", Bytes(text.begin(), text.end()));
}

void keepMeasurement(std::string_view text)
{
    keep("measurement", Bytes(text.begin(), text.end()));
}

void keepTarget(std::string_view text)
{
    keep("target", Bytes(text.begin(), text.end()));
}

void keepFilterList(std::string_view text)
{
    keep("filter_list", Bytes(text.begin(), text.end()));
}

void keepPresetJson(std::string_view text)
{
    keep("preset_json", Bytes(text.begin(), text.end()), kLongestPresetJson);
}

} // namespace korvell::fuzz_seeds
