#include "core/curve/response_cache.h"
#include "core/models/selection.h"
#include "core/store/data_center.h"

#include <benchmark/benchmark.h>

namespace korvell {
namespace {

// A channel with every band in use and both crossovers on.
void busyChannel()
{
    DataCenter::restoreDefaults();
    for (int i = 0; i < kBandCount; ++i) {
        EqualizerModel& band = DataCenter::activeMode.equalizers[0][i];
        band.valid = 1;
        band.gain = -1200 + 60 * i;
    }
    DataCenter::activeMode.crossOvers[0] = {80, -24, 12000, -18};
}

// One movement of a curve drag: one band recomputed, the product of the 38
// responses and the dB conversion.
void BM_CurveDragStep(benchmark::State& state)
{
    busyChannel();
    ResponseCache::initFilters();
    int step = 0;
    for (auto _ : state) {
        const double gain = -10.0 + (step % 80) * 0.25;
        ResponseCache::changePeakFilter(17, 500 + step % 1000, gain, 1.4);
        benchmark::DoNotOptimize(ResponseCache::freqGainPairs().data());
        ++step;
    }
}
BENCHMARK(BM_CurveDragStep)->Unit(benchmark::kMicrosecond);

void BM_CurveInitFilters(benchmark::State& state)
{
    busyChannel();
    for (auto _ : state) {
        ResponseCache::initFilters();
        benchmark::DoNotOptimize(ResponseCache::freqGainPairs().data());
    }
}
BENCHMARK(BM_CurveInitFilters)->Unit(benchmark::kMicrosecond);

// The curves of all 16 outputs set up one after the other, as after a
// download when each output is shown in turn.
void BM_CurveInitFiltersAllOutputs(benchmark::State& state)
{
    busyChannel();
    for (int output = 1; output < kOutputCount; ++output) {
        DataCenter::activeMode.equalizers[output] = DataCenter::activeMode.equalizers[0];
        DataCenter::activeMode.crossOvers[output] = DataCenter::activeMode.crossOvers[0];
    }
    for (auto _ : state) {
        for (int output = 0; output < kOutputCount; ++output) {
            Selection::selectOutput(output);
            ResponseCache::initFilters();
            benchmark::DoNotOptimize(ResponseCache::freqGainPairs().data());
        }
    }
    Selection::selectOutput(0);
}
BENCHMARK(BM_CurveInitFiltersAllOutputs)->Unit(benchmark::kMicrosecond);

void BM_CurveCrossOverEdit(benchmark::State& state)
{
    busyChannel();
    ResponseCache::initFilters();
    int step = 0;
    for (auto _ : state) {
        ResponseCache::changePassFilter(PassFilterKind::High, 4, 40 + step % 400);
        benchmark::DoNotOptimize(ResponseCache::freqGainPairs().data());
        ++step;
    }
}
BENCHMARK(BM_CurveCrossOverEdit)->Unit(benchmark::kMicrosecond);

// The product of the 38 responses and the dB conversion alone.
void BM_CurveUpdateResponse(benchmark::State& state)
{
    busyChannel();
    ResponseCache::initFilters();
    for (auto _ : state) {
        ResponseCache::updateResponse();
        benchmark::DoNotOptimize(ResponseCache::freqGainPairs().data());
    }
}
BENCHMARK(BM_CurveUpdateResponse)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvell
