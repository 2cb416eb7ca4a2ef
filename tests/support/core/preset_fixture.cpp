/*
 * Supplies preset tests with a store snapshot, a preset full of varied values, and a scratch
 * folder. distinctContent derives its values from mode, output, band and input indices, so a field
 * that is swapped, shifted or skipped shows up in a comparison. PresetTest restores the store
 * before and after a test, and its write also offers the bytes as a fuzz seed.
 */
#include "support/core/preset_fixture.h"

#include "core/models/selection.h"
#include "support/core/fuzz_seeds.h"

#include <fstream>
#include <iterator>
#include <random>

namespace korvell::preset_test {

namespace fs = std::filesystem;

StoreSnapshot StoreSnapshot::take()
{
    // The order must match the members of StoreSnapshot: activeIndex, savedModes and source are
    // all int, so a swap would compile unnoticed.
    return {DataCenter::modes,      DataCenter::activeMode,  DataCenter::activeIndex,
            DataCenter::savedModes, DataCenter::source,      DataCenter::bluetoothSlave,
            DataCenter::inputNames, DataCenter::outputNames, DataCenter::eqValidNumbers};
}

PresetContent distinctContent(int version)
{
    static constexpr int kSlopes[] = {0, -6, -12, -18, -24, -30, -36, -48};
    PresetContent content;
    content.version = version;
    for (int o = 0; o < kOutputCount; ++o)
        content.eqValidNumbers[o] = 20 + o;
    for (int m = 0; m < kModeCount; ++m) {
        ModeModel& mode = content.modes[m];
        for (int o = 0; o < kOutputCount; ++o) {
            // Mode 1, output 2 gets -2000 + 74 + 500 = -1426.
            mode.volumes[o] = -2000 + 37 * o + 500 * m;
            mode.delays[o] = 1 + 100 * m + 13 * o;
            mode.phases[o] = (o + m) % 2;
            for (int b = 0; b < kBandCount; ++b) {
                EqualizerModel& band = mode.equalizers[o][b];
                band.valid = (o + b + m) % 2;
                // The remainder keeps the gain between -3000 and 999; band 1 of output 1 in mode 1
                // gets 1248 - 3000 = -1752.
                band.gain = (b * 37 + o * 211 + m * 1000) % 4000 - 3000;
                band.qValue = 1 + (b + o * 3 + m * 5) % 100;
                band.frequency = 20 + b * 550 + o * 7 + m;
            }
            // The two slopes are three places apart in a table of eight, so they differ within a
            // crossover. Mode 1, output 2 gets 41 with -18 and 19799 with -36.
            mode.crossOvers[o] = {20 + o * 10 + m, kSlopes[(o + m) % 8], 20000 - o * 100 - m, kSlopes[(o + m + 3) % 8]};
        }
        mode.reserved = {m, 100 + m, 200 + m, 255};
        mode.masterVolume = -30 + m;
        // Route values are taken modulo 101 to stay within 0 to 100, so a sum of 103 becomes 2.
        // Each input group uses its own factors, which makes mixed-up tables visible.
        for (int i = 0; i < kHighInputCount; ++i) {
            for (int o = 0; o < kOutputCount; ++o)
                mode.highRoute[i][o] = (i * 16 + o + m) % 101;
            mode.highInputs[i].phase = (i + m) % 2;
        }
        for (int i = 0; i < kLowInputCount; ++i) {
            for (int o = 0; o < kOutputCount; ++o)
                mode.lowRoute[i][o] = (i * 7 + o * 3 + m) % 101;
            mode.lowInputs[i].phase = (i + m + 1) % 2;
        }
        for (int i = 0; i < kDigitInputCount; ++i) {
            for (int o = 0; o < kOutputCount; ++o)
                mode.digitRoute[i][o] = (i * 11 + o * 5 + m + 1) % 101;
            mode.digitInputs[i].phase = (i + m) % 2;
        }
        for (int s = 0; s < kMixSlotCount; ++s) {
            // Slot 5 is left free; the others take sources 0 to 5, shifted by one per mode. In
            // mode 0, slots 0 to 4 get 1 to 5.
            mode.mixSources[s] = s == 5 ? kMixSlotFree : (s + m + 1) % 6;
            for (int o = 0; o < kOutputCount; ++o)
                mode.mixRoute[s][o] = (s * 13 + o * 2 + m + 2) % 101;
            mode.mixInputs[s].phase = (s + m + 1) % 2;
        }
        for (int n = 0; n < kNoiseCount; ++n)
            mode.noises[n] = {(n + m) % 2, -90 + n + m, 1 + n + m, (n + m) % 3 == 0};
        mode.frequencyMix = {m % 2, 10 + m, -1};
    }
    content.source = 3;
    content.bluetoothSlave = true;
    // Bits 0, 2, 3 and 5 are set, so both saved and unsaved modes occur.
    content.savedModes = 0b101101;
    // Covers empty, one-character, spaced and non-ASCII names. The loop below indexes this array
    // by output, so it needs at least kOutputCount entries.
    const char* outputs[] = {"Sub",     "日本",  "Twin€",      "Tweeter L", "",    "Mid 2", "Ω",    "x",
                             "Door RR", "a b c", "0123456789", "Sat",       "Ctr", "Rear",  "Wide", "Top"};
    for (int i = 0; i < kOutputCount; ++i) {
        content.inputNames[i] = "In " + std::to_string(i + 1);
        content.outputNames[i] = outputs[i];
    }
    return content;
}

void PresetTest::SetUp()
{
    DataCenter::restoreDefaults();
    Selection::reset();
    // The random suffix keeps test processes running in parallel out of each other's folders.
    std::random_device random;
    _folder = fs::temp_directory_path() / ("korvell-preset-test-" + std::to_string(random()));
    fs::create_directories(_folder);
}

void PresetTest::TearDown()
{
    // A test may have taken away rights on the folder, which would stop remove_all, so the owner's
    // rights are added back first. Cleanup errors are ignored and do not throw.
    std::error_code ignored;
    fs::permissions(_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(_folder, ignored);
    DataCenter::restoreDefaults();
    Selection::reset();
}

void PresetTest::write(const fs::path& path, const Bytes& bytes)
{
    fuzz_seeds::keepPreset(bytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed assertion returns only from this helper; the calling test goes on unless it checks
    // for fatal failures.
    ASSERT_TRUE(out.good()) << path;
}

Bytes PresetTest::read(const fs::path& path)
{
    // A file that cannot be opened reads as empty Bytes, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace korvell::preset_test
