#include "core/rta/periodic_noise.h"
#include "core/rta/real_time_analyzer.h"

#include <benchmark/benchmark.h>

namespace {

// One second of 48 kHz pink noise into 1/24-octave bands with the live
// display's settings (8192-point blocks, 75 % overlap): the CPU the analyser
// takes per second of audio.
void BM_OneSecondInto24thOctaveBands(benchmark::State& state)
{
    const auto second = korvell::PeriodicNoise::pink(48000, 0.1, 1);
    korvell::RtaSettings settings;
    settings.bandsPerOctave = 24;
    korvell::RealTimeAnalyzer rta(settings);
    for (auto _ : state) {
        rta.push(second);
        benchmark::DoNotOptimize(rta.frames());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(second.size()));
}
BENCHMARK(BM_OneSecondInto24thOctaveBands)->Unit(benchmark::kMillisecond);

} // namespace
