#include "preset_json.h"

#include <benchmark/benchmark.h>
#include <string>

namespace korvell {
namespace {

// An object of `count` keys: once a quadratic walk of the ordered map (100,000
// keys took 22 s), now refused at the 65th key.
std::string manyKeys(int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// Lists nested `depth` deep: once a stack overflow while the error quoted them.
std::string deepLists(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

void refused(benchmark::State& state, const std::string& text)
{
    PresetContent content;
    std::string error;
    for (auto _ : state) {
        const bool read = presetFromJson(text, content, error);
        benchmark::DoNotOptimize(read);
    }
    if (error.empty())
        state.SkipWithError("the text was not refused");
}

void BM_JsonManyKeys(benchmark::State& state)
{
    refused(state, manyKeys(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_JsonManyKeys)->Arg(100000)->Arg(500000)->Unit(benchmark::kMicrosecond);

void BM_JsonDeepLists(benchmark::State& state)
{
    refused(state, deepLists(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_JsonDeepLists)->Arg(100000)->Unit(benchmark::kMicrosecond);

// What import does with a real preset, for comparison.
void BM_JsonWholePreset(benchmark::State& state)
{
    PresetContent source;
    source.version = 6;
    const std::string text = presetToJson(source);
    PresetContent content;
    std::string error;
    for (auto _ : state) {
        const bool read = presetFromJson(text, content, error);
        benchmark::DoNotOptimize(read);
        if (!read)
            state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonWholePreset)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvell
