/*
 * Measures presets in four benchmarks: loading and saving go through a file in the temporary
 * directory, while encoding and decoding work on an image in memory, which lets file cost be told
 * from codec cost. Each first fills the shared store, from which the image is built. The two that
 * use a file also silence the console and remove the file at the end.
 */
#include "core/preset/config.h"
#include "core/preset/config6.h"
#include "core/preset/preset_codec.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace korvell {
namespace {

namespace fs = std::filesystem;

// A store with something in every mode, so that nothing is trivially zero.
void fillStore()
{
    DataCenter::restoreDefaults();
    for (int m = 0; m < kModeCount; ++m)
        for (int o = 0; o < kOutputCount; ++o) {
            DataCenter::modes[m].volumes[o] = -100 * o + m;
            // The mode number is mixed in so that the modes differ: band 3 of mode 1 gets 75 + 1 -
            // 500 = -424.
            for (int b = 0; b < kBandCount; ++b)
                DataCenter::modes[m].equalizers[o][b].gain = (b * 25 + m) % 1000 - 500;
        }
    DataCenter::outputNames[0] = "Sub";
}

fs::path scratch(const std::string& name)
{
    return fs::temp_directory_path() / ("korvell-bench-" + name);
}

// Console lines of the loader are not what is measured.
struct QuietConsole {
    // Swaps the sink in and keeps the old one; the destructor puts it back on early returns too,
    // such as when the preset cannot be written.
    QuietConsole() : previous(setConsoleSink([](std::string_view) {})) {}
    ~QuietConsole() { setConsoleSink(previous); }
    ConsoleSink previous;
};

void BM_PresetLoad(benchmark::State& state)
{
    QuietConsole quiet;
    fillStore();
    const fs::path path = scratch("load.tuner");
    // Written once outside the timed loop, so only loading is measured.
    if (!Config6::save(path)) {
        state.SkipWithError("cannot write the preset");
        return;
    }
    for (auto _ : state) {
        const PresetResult result = Config::load(path);
        benchmark::DoNotOptimize(result.ok);
    }
    fs::remove(path);
}
BENCHMARK(BM_PresetLoad)->Unit(benchmark::kMicrosecond);

// Building the image, writing the temporary file and renaming it over the target.
void BM_PresetSave(benchmark::State& state)
{
    QuietConsole quiet;
    fillStore();
    const fs::path path = scratch("save.tuner");
    for (auto _ : state) {
        const PresetResult result = Config6::save(path);
        benchmark::DoNotOptimize(result.ok);
    }
    fs::remove(path);
}
BENCHMARK(BM_PresetSave)->Unit(benchmark::kMicrosecond);

void BM_PresetDecode(benchmark::State& state)
{
    fillStore();
    // Built before the loop, so encoding is not part of the decoding time.
    const Bytes image = Config6::image();
    for (auto _ : state) {
        const PresetDecodeResult decoded = PresetCodec::decode(image, DataCenter::modes);
        benchmark::DoNotOptimize(decoded.result.ok);
    }
}
BENCHMARK(BM_PresetDecode)->Unit(benchmark::kMicrosecond);

void BM_PresetEncode(benchmark::State& state)
{
    fillStore();
    for (auto _ : state) {
        const Bytes image = Config6::image();
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_PresetEncode)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvell
