#include "core/measurement/auto_eq.h"
#include "core/measurement/curve_grid.h"
#include "core/measurement/fractional_octave_smoother.h"
#include "core/measurement/output_response.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace korvell {
namespace {

// A measured speaker from 20 random peaking filters (−12 … +6 dB) plus
// ±0.5 dB ripple: the case the fit is specified for. The target for one
// output's fit is 300 ms on one core.
AutoEq::Problem speaker(unsigned seed, double maxBoost, int smoothing, int levelDrop)
{
    const std::vector<double>& grid = CurveGrid::frequencies();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> logFrequency(std::log(30.0), std::log(16000.0));
    std::uniform_real_distribution<double> gain(-12.0, 6.0);
    std::uniform_real_distribution<double> logQ(std::log(0.5), std::log(6.0));
    std::uniform_real_distribution<double> ripple(-0.5, 0.5);
    std::vector<BandSetting> filters;
    for (int k = 0; k < 20; ++k)
        filters.push_back({std::exp(logFrequency(random)), gain(random), std::exp(logQ(random))});
    SampledResponse measured;
    for (const Complex& h : OutputResponse::bands(filters, grid))
        measured.levels.push_back(85.0 + 20.0 * std::log10(std::abs(h)) + ripple(random));

    AutoEq::Problem problem;
    problem.grid = &grid;
    problem.measured = FractionalOctaveSmoother::smooth(measured, grid, smoothing);
    problem.target.assign(grid.size(), 0.0);
    problem.fixedDb.assign(grid.size(), 0.0);
    problem.currentBandsDb.assign(grid.size(), 0.0);
    problem.options.lowHz = 30.0;
    problem.options.highHz = 16000.0;
    problem.options.maxBoostDb = maxBoost;
    if (levelDrop >= 0)
        problem.options.maxLevelDropDb = levelDrop;
    return problem;
}

// Arguments: maximum boost in dB, smoothing as N of 1/N octave (0: none),
// how far the level may come down in dB (-1: the default).
void BM_AutoEqOneOutput(benchmark::State& state)
{
    std::vector<AutoEq::Problem> problems;
    for (unsigned seed = 1; seed <= 8; ++seed)
        problems.push_back(speaker(seed, static_cast<double>(state.range(0)), static_cast<int>(state.range(1)),
                                   static_cast<int>(state.range(2))));
    std::size_t next = 0;
    double worstRms = 0.0;
    for (auto _ : state) {
        const AutoEqResult result = AutoEq::fit(problems[next++ % problems.size()]);
        worstRms = std::max(worstRms, result.rmsAfter);
        benchmark::DoNotOptimize(result.bands.data());
    }
    state.counters["worst_rms_db"] = worstRms;
}
BENCHMARK(BM_AutoEqOneOutput)
    ->Args({6, 0, -1})
    ->Args({0, 0, -1})
    ->Args({6, 12, -1})
    ->Args({0, 12, -1})
    ->Args({6, 0, 18})
    ->Args({0, 0, 18})
    ->Args({6, 12, 18})
    ->Args({0, 12, 18})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

} // namespace
} // namespace korvell
