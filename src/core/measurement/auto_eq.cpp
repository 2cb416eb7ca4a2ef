#include "core/measurement/auto_eq.h"

#include "core/measurement/band_magnitude.h"
#include "core/measurement/dsp_band_limits.h"

#include <Eigen/Core>
#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>

namespace korvell {

namespace {

constexpr int kParamsPerBand = 3;
// A deviation smaller than this is not worth a band.
constexpr double kSmallestDeviationDb = 0.1;
constexpr double kDerivativeStep = 1e-6;
// Optimiser budgets (function evaluations): one band alone, then all together.
// Beyond these the error hardly moves while the time keeps growing.
constexpr int kSingleEvaluations = 60;
constexpr int kJointEvaluations = 30;
// How many broad cuts lower the whole range when the target comes down, and
// how broad they are.
constexpr int kBroadCuts = 3;
constexpr double kBroadCutQ = 0.3;
// How much RMS error (dB) leaving out a band may add.
constexpr double kPruneTolerance = 0.002;
// Bands this close (natural log of the frequency ratio, about 2 %) are one
// band to the installer, and merging them may add this much RMS error (dB).
constexpr double kMergeSpan = 0.02;
constexpr double kMergeTolerance = 0.02;
// Or, for cuts, this share of the error, where large cuts stacked (a broad cut lowering
// the level beside a band) differ more from one band of their summed gain.
constexpr double kMergeShare = 0.05;
// Two small boosts merged lift a trace more than the two did (a cascade of
// peaking filters is not quite one with the gains added); at the largest
// boost this much is let pass, far below anything audible or the DSP's step.
constexpr double kMergeBoostSlack = 0.002;

// The box every band parameter must stay in. Frequencies and Q move on a log
// scale; each parameter is t ∈ [0, 1] of its box, and the optimiser sees
// u with t = (1 + sin u) / 2, so no step can ever leave the box.
struct Bounds {
    double lnFrequencyLow, lnFrequencyHigh;
    double gainLow, gainHigh;
    double lnQLow, lnQHigh;
};

double unit(double u)
{
    return 0.5 * (1.0 + std::sin(u));
}

double fromUnit(double t)
{
    // Away from the very edges, where the sine is flat and a parameter would stick.
    return std::asin(2.0 * std::clamp(t, 0.02, 0.98) - 1.0);
}

BandSetting decode(const double* u, const Bounds& b)
{
    return {std::exp(b.lnFrequencyLow + (b.lnFrequencyHigh - b.lnFrequencyLow) * unit(u[0])),
            b.gainLow + (b.gainHigh - b.gainLow) * unit(u[1]), std::exp(b.lnQLow + (b.lnQHigh - b.lnQLow) * unit(u[2]))};
}

void encode(const BandSetting& band, const Bounds& b, double* u)
{
    const auto share = [](double value, double low, double high) {
        return high > low ? (value - low) / (high - low) : 0.5;
    };
    u[0] = fromUnit(share(std::log(band.frequency), b.lnFrequencyLow, b.lnFrequencyHigh));
    u[1] = fromUnit(share(band.gain, b.gainLow, b.gainHigh));
    u[2] = fromUnit(share(std::log(band.q), b.lnQLow, b.lnQHigh));
}

// Where the bands' summed boost is held to the largest boost: the points, and
// the limit in dB. Without points nothing is held (cuts only cannot boost).
struct BoostLimit {
    const BandMagnitude* magnitude = nullptr;
    double limitDb = 0.0;

    std::size_t size() const { return magnitude ? magnitude->size() : 0; }
};

// How the fit's level moves while the bands are refined: held where it is, or
// free above a floor (level = floor + v², v being the optimiser's unknown).
struct LevelRule {
    bool held = true;
    double floor = 0.0;

    double level(double v) const { return held ? v : floor + v * v; }
    double unknown(double level) const { return held ? level : std::sqrt(std::max(0.0, level - floor)); }
    double slope(double v) const { return held ? 0.0 : 2.0 * v; }
};

// Residuals at the fit points: base + Σ bands − level, the bands and the level
// being the unknowns (three per band, then the level); then, at the boost
// points, how far Σ bands rises above the largest boost (zero below it),
// weighted so that the optimiser pays dearly for stacking boosts. The
// Jacobian is formed band by band: a band's parameters touch only that
// band's levels.
class FitFunctor {
  public:
    FitFunctor(const BandMagnitude& magnitude, const std::vector<double>& base, int bandCount, const Bounds& bounds,
               const BoostLimit& boost, const LevelRule& levelRule)
        : _magnitude(magnitude), _base(base), _bandCount(bandCount), _bounds(bounds), _boost(boost),
          _levelRule(levelRule),
          _levels(base.size()), _shifted(base.size()), _boostLevels(bandCount, std::vector<double>(boost.size())),
          _boostSum(boost.size()), _boostShifted(boost.size())
    {
    }

    int inputs() const { return _bandCount * kParamsPerBand + 1; }
    int values() const { return static_cast<int>(_base.size() + _boost.size()); }

    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& residuals) const
    {
        const Eigen::Index m = static_cast<Eigen::Index>(_base.size());
        for (Eigen::Index i = 0; i < m; ++i)
            residuals[i] = _base[i] - _levelRule.level(x[inputs() - 1]);
        for (int k = 0; k < _bandCount; ++k) {
            _magnitude.levels(decode(x.data() + k * kParamsPerBand, _bounds), _levels.data());
            for (Eigen::Index i = 0; i < m; ++i)
                residuals[i] += _levels[i];
        }
        if (_boost.size() > 0) {
            sumBoost(x);
            for (std::size_t j = 0; j < _boost.size(); ++j)
                residuals[m + static_cast<Eigen::Index>(j)] =
                    kBoostWeight * std::max(0.0, _boostSum[j] - _boost.limitDb);
        }
        return 0;
    }

    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& jacobian) const
    {
        const Eigen::Index m = static_cast<Eigen::Index>(_base.size());
        jacobian.bottomRows(values() - m).setZero();
        if (_boost.size() > 0)
            sumBoost(x);
        double u[kParamsPerBand];
        for (int k = 0; k < _bandCount; ++k) {
            const double* at = x.data() + k * kParamsPerBand;
            _magnitude.levels(decode(at, _bounds), _levels.data());
            for (int p = 0; p < kParamsPerBand; ++p) {
                std::copy(at, at + kParamsPerBand, u);
                u[p] += kDerivativeStep;
                const Eigen::Index column = k * kParamsPerBand + p;
                _magnitude.levels(decode(u, _bounds), _shifted.data());
                for (Eigen::Index i = 0; i < m; ++i)
                    jacobian(i, column) = (_shifted[i] - _levels[i]) / kDerivativeStep;
                if (_boost.size() == 0)
                    continue;
                _boost.magnitude->levels(decode(u, _bounds), _boostShifted.data());
                for (std::size_t j = 0; j < _boost.size(); ++j)
                    if (_boostSum[j] > _boost.limitDb)
                        jacobian(m + static_cast<Eigen::Index>(j), column) =
                            kBoostWeight * (_boostShifted[j] - _boostLevels[k][j]) / kDerivativeStep;
            }
        }
        jacobian.col(inputs() - 1).head(m).setConstant(-_levelRule.slope(x[inputs() - 1]));
        return 0;
    }

  private:
    // How much more a dB of boost above the limit weighs than a dB of error.
    static constexpr double kBoostWeight = 10.0;

    void sumBoost(const Eigen::VectorXd& x) const
    {
        std::fill(_boostSum.begin(), _boostSum.end(), 0.0);
        for (int k = 0; k < _bandCount; ++k) {
            _boost.magnitude->levels(decode(x.data() + k * kParamsPerBand, _bounds), _boostLevels[k].data());
            for (std::size_t j = 0; j < _boost.size(); ++j)
                _boostSum[j] += _boostLevels[k][j];
        }
    }

    const BandMagnitude& _magnitude;
    const std::vector<double>& _base;
    int _bandCount;
    Bounds _bounds;
    BoostLimit _boost;
    LevelRule _levelRule;
    mutable std::vector<double> _levels;
    mutable std::vector<double> _shifted;
    mutable std::vector<std::vector<double>> _boostLevels;
    mutable std::vector<double> _boostSum;
    mutable std::vector<double> _boostShifted;
};

// Refines bands (and, unless held, the level) against base with
// Levenberg–Marquardt; the bands come back inside their bounds and the level
// above its floor whatever the optimiser does.
void refine(const BandMagnitude& magnitude, const std::vector<double>& base, std::vector<BandSetting>& bands,
            double& level, const Bounds& bounds, int maxEvaluations, const BoostLimit& boost, const LevelRule& levelRule)
{
    if (bands.empty())
        return;
    FitFunctor functor(magnitude, base, static_cast<int>(bands.size()), bounds, boost, levelRule);
    Eigen::VectorXd x(functor.inputs());
    for (std::size_t k = 0; k < bands.size(); ++k)
        encode(bands[k], bounds, x.data() + k * kParamsPerBand);
    x[functor.inputs() - 1] = levelRule.unknown(level);
    Eigen::LevenbergMarquardt<FitFunctor> optimiser(functor);
    optimiser.parameters.maxfev = maxEvaluations;
    optimiser.parameters.ftol = 1e-7;
    optimiser.parameters.xtol = 1e-7;
    optimiser.minimize(x);
    if (!x.allFinite())
        return; // keep the starting point rather than anything undefined
    for (std::size_t k = 0; k < bands.size(); ++k)
        bands[k] = decode(x.data() + k * kParamsPerBand, bounds);
    level = levelRule.level(x[functor.inputs() - 1]);
}

double mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// RMS of values − level.
double rmsAt(const std::vector<double>& values, double level)
{
    if (values.empty())
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += (v - level) * (v - level);
    return std::sqrt(sum / static_cast<double>(values.size()));
}

double quantile(std::vector<double> values, double share)
{
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(share * (values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// The next band of the greedy pass: on the run of same-sign deviation with the
// largest area that the bounds allow to correct, at its peak, with a width
// taken from where the deviation falls to half. Nothing when all is small.
std::optional<BandSetting> nextBand(const std::vector<double>& deviation, const std::vector<double>& frequencies,
                                    const Bounds& bounds)
{
    const bool boosts = bounds.gainHigh > 0.0;
    std::size_t bestStart = 0, bestEnd = 0;
    double bestArea = 0.0;
    for (std::size_t start = 0; start < deviation.size();) {
        std::size_t end = start;
        double area = 0.0;
        const bool above = deviation[start] > 0.0;
        while (end < deviation.size() && (deviation[end] > 0.0) == above)
            area += std::abs(deviation[end++]);
        // Deviations above the level need a cut; below it a boost, if allowed.
        if ((above || boosts) && area > bestArea) {
            bestArea = area;
            bestStart = start;
            bestEnd = end;
        }
        start = end;
    }
    if (bestArea == 0.0)
        return std::nullopt;
    std::size_t peak = bestStart;
    for (std::size_t i = bestStart; i < bestEnd; ++i)
        if (std::abs(deviation[i]) > std::abs(deviation[peak]))
            peak = i;
    if (std::abs(deviation[peak]) < kSmallestDeviationDb)
        return std::nullopt;
    const double half = std::abs(deviation[peak]) / 2.0;
    std::size_t left = peak, right = peak;
    while (left > bestStart && std::abs(deviation[left - 1]) > half)
        --left;
    while (right + 1 < bestEnd && std::abs(deviation[right + 1]) > half)
        ++right;
    const double octaves = std::max(std::log2(frequencies[right] / frequencies[left]), 0.05);
    const double q = std::sqrt(std::pow(2.0, octaves)) / (std::pow(2.0, octaves) - 1.0);
    const double frequency = std::clamp(frequencies[peak], std::exp(bounds.lnFrequencyLow),
                                        std::exp(bounds.lnFrequencyHigh));
    return BandSetting{frequency, std::clamp(-deviation[peak], bounds.gainLow, bounds.gainHigh),
                       std::clamp(q, std::exp(bounds.lnQLow), std::exp(bounds.lnQHigh))};
}

// The grid and the points halfway between its neighbours (in log frequency):
// where the bands' summed boost is checked, fine enough that a narrow band's
// peak cannot slip between two points by more than a trace.
std::vector<double> boostCheckPoints(const std::vector<double>& grid)
{
    std::vector<double> points;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (i > 0)
            points.push_back(std::sqrt(grid[i - 1] * grid[i]));
        points.push_back(grid[i]);
    }
    return points;
}

// The largest share of band's boost that, added to what is placed, keeps the
// sum within the limit everywhere. A peaking band's level rises with its gain
// at every frequency, so the share can be found by halving.
BandSetting withinBoost(BandSetting band, const BandMagnitude& check, const std::vector<double>& placed, double limit)
{
    if (band.gain <= 0.0)
        return band;
    std::vector<double> levels(check.size());
    const auto fits = [&](double gain) {
        check.levels({band.frequency, gain, band.q}, levels.data());
        for (std::size_t j = 0; j < levels.size(); ++j)
            if (placed[j] + levels[j] > limit)
                return false;
        return true;
    };
    if (fits(band.gain))
        return band;
    double low = 0.0, high = band.gain;
    for (int step = 0; step < 30; ++step) {
        const double middle = 0.5 * (low + high);
        (fits(middle) ? low : high) = middle;
    }
    band.gain = low;
    return band;
}

} // namespace

AutoEqResult AutoEq::fit(const Problem& problem)
{
    AutoEqResult result;
    const AutoEqOptions& o = problem.options;
    if (!problem.grid || problem.measured.size() != problem.grid->size() ||
        problem.target.size() != problem.grid->size() || problem.fixedDb.size() != problem.grid->size() ||
        problem.currentBandsDb.size() != problem.grid->size()) {
        result.error = "the measurement, target and processing must lie on the same grid";
        return result;
    }
    if (o.bands < 1 || o.bands > AutoEqOptions::kMaxBands) {
        result.error = "the number of bands must be 1 to 36";
        return result;
    }
    if (!(o.maxBoostDb >= 0.0 && o.maxBoostDb <= AutoEqOptions::kMaxBoostLimit)) {
        result.error = "the maximum boost must be 0 to +6 dB";
        return result;
    }
    if (o.maxLevelDropDb && !(*o.maxLevelDropDb >= 0.0 && *o.maxLevelDropDb <= AutoEqOptions::kMaxLevelDropLimit)) {
        result.error = "the level may come down by 0 to 24 dB";
        return result;
    }
    if (!(o.minQ >= DspBandLimits::kMinQ - 1e-9 && o.maxQ <= DspBandLimits::kMaxQ + 1e-9 && o.minQ <= o.maxQ)) {
        result.error = "the Q range must lie within 0.1 to 10";
        return result;
    }
    if (!(o.lowHz < o.highHz) || !std::isfinite(o.lowHz) || !std::isfinite(o.highHz)) {
        result.error = "the range must run from a lower to a higher frequency";
        return result;
    }

    // The fit points: measured, inside the range, with a finite processing level.
    const std::vector<double>& grid = *problem.grid;
    std::vector<std::size_t> points;
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (grid[i] >= o.lowHz && grid[i] <= o.highHz && problem.measured.measured(i) &&
            std::isfinite(problem.fixedDb[i]) && std::isfinite(problem.target[i]) &&
            std::isfinite(problem.currentBandsDb[i]))
            points.push_back(i);
    if (points.size() < 10) {
        result.error = "the measurement covers too little of the range to fit";
        return result;
    }
    result.lowHz = grid[points.front()];
    result.highHz = grid[points.back()];

    std::vector<double> frequencies, base, before;
    for (std::size_t i : points) {
        frequencies.push_back(grid[i]);
        base.push_back(problem.measured.levels[i] + problem.fixedDb[i] - problem.target[i]);
        before.push_back(base.back() + problem.currentBandsDb[i]);
    }
    // Before: the output as it is, at the level that suits it best (there is
    // no fit level yet).
    result.rmsBefore = rmsAt(before, mean(before));

    // Every limit on the DSP's steps, rounded inwards so rounding cannot leave them.
    const double gainHigh = std::floor(std::min(o.maxBoostDb, DspBandLimits::kMaxGain) / DspBandLimits::kGainStep) *
                            DspBandLimits::kGainStep;
    const double qLow = std::ceil(o.minQ * 10.0 - 1e-9) / 10.0;
    const double qHigh = std::floor(o.maxQ * 10.0 + 1e-9) / 10.0;
    const double frequencyLow = std::max(std::ceil(result.lowHz), double(DspBandLimits::kMinFrequency));
    const double frequencyHigh = std::min(std::floor(result.highHz), double(DspBandLimits::kMaxFrequency));
    const Bounds bounds{std::log(frequencyLow), std::log(std::max(frequencyHigh, frequencyLow + 1.0)),
                        DspBandLimits::kMinGain, gainHigh, std::log(qLow), std::log(std::max(qHigh, qLow))};

    const BandMagnitude magnitude(frequencies);
    const std::size_t m = frequencies.size();
    // The bands may each boost up to the limit, but together never by more,
    // anywhere on the grid: side by side on a rolled-off woofer they would
    // otherwise add up far beyond what the installer allowed.
    const bool holdBoost = gainHigh > 0.0 && o.limitSummedBoost;
    const BandMagnitude check(boostCheckPoints(grid));
    std::vector<double> placedCheck(check.size(), 0.0);
    std::vector<double> levelsCheck(check.size());
    std::vector<double> placed(m, 0.0); // Σ of the bands placed so far
    std::vector<double> levels(m);
    std::vector<BandSetting> bands;
    double level = 0.0;

    std::vector<double> residual(m), deviation(m);
    std::vector<bool> exhausted(m, false);
    // The target's level is the fit's to choose, and bands are not spent
    // lowering everything to meet the dips. Its floor is the response's
    // median over the range (dips and peaks, however deep or high, do not
    // move it) less the largest boost. Cuts only, the target sits on the
    // median: the bands cut what stands above it and leave the dips, which
    // cuts cannot fill, as they are. With boosts, it goes where the error is
    // least but never below the floor: a dip deeper than the largest boost
    // meets a target lowered by at most that boost, which is what the
    // installer allowed the level to move.
    // The installer may allow a different lowering: more fills deeper dips
    // (cuts only, any dip at all) at the cost of loudness and bands.
    const bool cutsOnly = gainHigh <= 0.0;
    const double median = quantile(base, 0.5);
    const double allowance = o.maxLevelDropDb.value_or(cutsOnly ? 0.0 : gainHigh);
    const bool levelHeld = cutsOnly && allowance <= 0.0;
    const double levelFloor = median - allowance;
    const LevelRule greedyLevel{true, levelFloor};
    const LevelRule jointLevel{levelHeld, levelFloor};
    // The level that suits values (base + bands) best under that rule.
    const auto levelFor = [&](const std::vector<double>& values) {
        return levelHeld ? levelFloor : std::max(levelFloor, mean(values));
    };
    // Cuts only, where the broad cuts put the response's middle: the bands
    // then cut everything above it down to the deepest dip allowed.
    double cutLevel = median;
    const auto fitError = [&](const std::vector<double>& values) { return rmsAt(values, levelFor(values)); };

    // A dip deeper than the largest boost cannot be filled by boosting alone:
    // the target comes down instead, at most by the largest boost, and the
    // rest of the range with it, by broad cuts that together lower it
    // evenly, which leaves the shape and frees that much boost.
    if ((cutsOnly ? !levelHeld : o.limitSummedBoost) && o.bands >= 2 * kBroadCuts) {
        double deepest = 0.0;
        for (double b : base)
            deepest = std::max(deepest, median - b);
        const double lower = std::min(deepest - gainHigh, allowance);
        if (lower > kSmallestDeviationDb) {
            cutLevel = median - lower;
            std::vector<BandSetting> broad;
            const double broadQ = std::clamp(kBroadCutQ, std::exp(bounds.lnQLow), std::exp(bounds.lnQHigh));
            for (int k = 0; k < kBroadCuts; ++k) {
                const double share = (k + 0.5) / kBroadCuts;
                broad.push_back({std::exp(bounds.lnFrequencyLow + share * (bounds.lnFrequencyHigh - bounds.lnFrequencyLow)),
                                 std::max(-lower, bounds.gainLow), broadQ});
            }
            const std::vector<double> even(m, lower);
            double none = 0.0;
            refine(magnitude, even, broad, none, bounds, kSingleEvaluations * kBroadCuts, {}, LevelRule{});
            for (const BandSetting& band : broad) {
                magnitude.levels(band, levels.data());
                for (std::size_t i = 0; i < m; ++i)
                    placed[i] += levels[i];
                check.levels(band, levelsCheck.data());
                for (std::size_t j = 0; j < check.size(); ++j)
                    placedCheck[j] += levelsCheck[j];
                bands.push_back(band);
            }
        }
    }

    // Greedy placement, each new band refined alone against what is there.
    for (int k = static_cast<int>(bands.size()); k < o.bands; ++k) {
        for (std::size_t i = 0; i < m; ++i)
            residual[i] = base[i] + placed[i];
        // Where the result should end up: with boosts, the middle of the
        // response; cuts only, the floor or where the broad cuts put it.
        level = levelHeld  ? levelFloor
                : cutsOnly ? std::max(levelFloor, cutLevel)
                           : std::max(levelFloor, quantile(residual, 0.5));
        // A dip only counts as deep as the boost still left there.
        for (std::size_t i = 0; i < m; ++i)
            deviation[i] = std::max(residual[i] - level, exhausted[i] ? 0.0 : std::min(0.0, placed[i] - gainHigh));
        const std::optional<BandSetting> band = nextBand(deviation, frequencies, bounds);
        if (!band)
            break;
        std::vector<BandSetting> one{*band};
        refine(magnitude, residual, one, level, bounds, kSingleEvaluations, {}, greedyLevel);
        if (holdBoost && one.front().gain > 0.0) {
            const BandSetting wanted = one.front();
            one.front() = withinBoost(wanted, check, placedCheck, gainHigh);
            // Where the sum has reached the limit no further band can help:
            // the greedy pass looks elsewhere rather than stack more there.
            if (one.front().gain < 0.5 * wanted.gain) {
                magnitude.levels(wanted, levels.data());
                for (std::size_t i = 0; i < m; ++i)
                    if (levels[i] > 0.5 * wanted.gain)
                        exhausted[i] = true;
            }
        }
        magnitude.levels(one.front(), levels.data());
        for (std::size_t i = 0; i < m; ++i)
            placed[i] += levels[i];
        check.levels(one.front(), levelsCheck.data());
        for (std::size_t j = 0; j < check.size(); ++j)
            placedCheck[j] += levelsCheck[j];
        bands.push_back(one.front());
    }

    // All bands together, on every other point: the grid is four times finer
    // than the narrowest band the DSP allows, and half the points halve the
    // optimiser's work. The touch-up and the errors use every point again.
    {
        std::vector<double> sparseFrequencies, sparseBase, sparseGrid;
        for (std::size_t i = 0; i < m; i += 2) {
            sparseFrequencies.push_back(frequencies[i]);
            sparseBase.push_back(base[i]);
        }
        for (std::size_t i = 0; i < grid.size(); i += 2)
            sparseGrid.push_back(grid[i]);
        const BandMagnitude sparseCheck(sparseGrid);
        BoostLimit boost;
        if (holdBoost)
            boost = {&sparseCheck, gainHigh};
        refine(BandMagnitude(sparseFrequencies), sparseBase, bands, level, bounds, kJointEvaluations, boost,
               jointLevel);
    }

    // Onto the DSP's steps, then touched up one step at a time.
    for (BandSetting& band : bands) {
        band = DspBandLimits::round(band);
        band.gain = std::clamp(band.gain, DspBandLimits::kMinGain, gainHigh);
        band.q = std::clamp(band.q, qLow, qHigh);
        band.frequency = std::clamp(band.frequency, frequencyLow, frequencyHigh);
    }
    // The hard limit on the summed boost: where the sum is highest, the band
    // lifting most there gives up a step, until the sum fits everywhere.
    std::vector<std::vector<double>> bandCheck(bands.size(), std::vector<double>(holdBoost ? check.size() : 0));
    std::fill(placedCheck.begin(), placedCheck.end(), 0.0);
    if (holdBoost) {
        for (std::size_t k = 0; k < bands.size(); ++k) {
            check.levels(bands[k], bandCheck[k].data());
            for (std::size_t j = 0; j < check.size(); ++j)
                placedCheck[j] += bandCheck[k][j];
        }
        for (;;) {
            const auto peak = std::max_element(placedCheck.begin(), placedCheck.end());
            if (peak == placedCheck.end() || *peak <= gainHigh)
                break;
            const std::size_t j = static_cast<std::size_t>(peak - placedCheck.begin());
            std::size_t lifting = 0;
            for (std::size_t k = 1; k < bands.size(); ++k)
                if (bandCheck[k][j] > bandCheck[lifting][j])
                    lifting = k;
            BandSetting& band = bands[lifting];
            band.gain = std::max(0.0, band.gain - DspBandLimits::kGainStep);
            for (std::size_t i = 0; i < check.size(); ++i)
                placedCheck[i] -= bandCheck[lifting][i];
            check.levels(band, bandCheck[lifting].data());
            for (std::size_t i = 0; i < check.size(); ++i)
                placedCheck[i] += bandCheck[lifting][i];
        }
    }
    // Whether replacing band k's check levels by candidate keeps the sum within the limit.
    const auto boostFits = [&](std::size_t k, const std::vector<double>& candidate) {
        if (!holdBoost)
            return true;
        for (std::size_t j = 0; j < check.size(); ++j)
            if (placedCheck[j] - bandCheck[k][j] + candidate[j] > gainHigh)
                return false;
        return true;
    };
    const auto replaceCheck = [&](std::size_t k, const std::vector<double>& candidate) {
        if (!holdBoost)
            return;
        for (std::size_t j = 0; j < check.size(); ++j)
            placedCheck[j] += candidate[j] - bandCheck[k][j];
        bandCheck[k] = candidate;
    };

    std::vector<std::vector<double>> bandLevels(bands.size(), std::vector<double>(m));
    std::fill(placed.begin(), placed.end(), 0.0);
    for (std::size_t k = 0; k < bands.size(); ++k) {
        magnitude.levels(bands[k], bandLevels[k].data());
        for (std::size_t i = 0; i < m; ++i)
            placed[i] += bandLevels[k][i];
    }
    const auto errorWith = [&](std::size_t k, const std::vector<double>& candidate) {
        for (std::size_t i = 0; i < m; ++i)
            residual[i] = base[i] + placed[i] - bandLevels[k][i] + candidate[i];
        return fitError(residual);
    };
    std::vector<double> candidate(m);
    for (std::size_t i = 0; i < m; ++i)
        residual[i] = base[i] + placed[i];
    double best = fitError(residual);
    for (int pass = 0; pass < 3; ++pass) {
        bool improved = false;
        for (std::size_t k = 0; k < bands.size(); ++k) {
            const BandSetting current = bands[k];
            const BandSetting trials[] = {
                {current.frequency, current.gain - DspBandLimits::kGainStep, current.q},
                {current.frequency, current.gain + DspBandLimits::kGainStep, current.q},
                {current.frequency, current.gain, DspBandLimits::roundQ(current.q - DspBandLimits::kQStep)},
                {current.frequency, current.gain, DspBandLimits::roundQ(current.q + DspBandLimits::kQStep)},
                {std::round(current.frequency * 0.99), current.gain, current.q},
                {std::round(current.frequency * 1.01), current.gain, current.q},
            };
            for (const BandSetting& trial : trials) {
                if (trial.gain < DspBandLimits::kMinGain || trial.gain > gainHigh || trial.q < qLow - 1e-9 ||
                    trial.q > qHigh + 1e-9 || trial.frequency < frequencyLow || trial.frequency > frequencyHigh)
                    continue;
                magnitude.levels(trial, candidate.data());
                const double error = errorWith(k, candidate);
                if (error >= best - 1e-9)
                    continue;
                if (holdBoost) {
                    check.levels(trial, levelsCheck.data());
                    if (!boostFits(k, levelsCheck))
                        continue;
                    replaceCheck(k, levelsCheck);
                }
                best = error;
                for (std::size_t i = 0; i < m; ++i)
                    placed[i] += candidate[i] - bandLevels[k][i];
                bandLevels[k] = candidate;
                bands[k] = trial;
                improved = true;
            }
        }
        if (!improved)
            break;
    }

    // Two bands on (nearly) the same frequency become one with their gains
    // added, when that costs next to nothing: an installer should not be
    // handed two -0.5 dB bands at 102 Hz.
    std::vector<double> mergedCheck(holdBoost ? check.size() : 0);
    const double beforeMerging = best;
    // One pass over the pairs; true when it merged any. Passes repeat, as a
    // merged band may now lie beside a third.
    const auto mergePass = [&] {
        bool any = false;
        for (std::size_t k = 0; k < bands.size(); ++k) {
            for (std::size_t j = k + 1; j < bands.size() && bands[k].gain != 0.0; ++j) {
                if (bands[j].gain == 0.0 || std::abs(std::log(bands[j].frequency / bands[k].frequency)) > kMergeSpan)
                    continue;
                // Two peaking bands in a row are not quite one of twice the gain:
                // the merged band may be a little wider or narrower.
                const bool keepK = std::abs(bands[k].gain) >= std::abs(bands[j].gain);
                BandSetting merged = keepK ? bands[k] : bands[j];
                merged.gain = std::clamp(DspBandLimits::roundGain(bands[k].gain + bands[j].gain),
                                         DspBandLimits::kMinGain, gainHigh);
                double error = std::numeric_limits<double>::infinity();
                const double q = merged.q;
                const double other = keepK ? bands[j].q : bands[k].q;
                const double gain = merged.gain;
                // Large cuts added are not quite one band's either: a step or
                // two of gain and 3 % of frequency each way are tried with
                // every Q. Boosts keep their summed gain and frequency, as
                // before, so the merged band lifts the sum nowhere new.
                const bool cut = gain < 0.0;
                const double frequency = merged.frequency;
                const double step = DspBandLimits::kGainStep;
                const double nearFrequencies[] = {frequency, std::round(frequency * 0.97), std::round(frequency * 1.03)};
                const double nearGains[] = {gain, gain - step, gain + step, gain - 2 * step, gain + 2 * step};
                const std::size_t frequencyTrials = cut ? std::size(nearFrequencies) : 1;
                const std::size_t gainTrials = cut ? std::size(nearGains) : 1;
                for (std::size_t fi = 0; fi < frequencyTrials; ++fi)
                for (std::size_t gi = 0; gi < gainTrials; ++gi)
                for (const double trialQ : {q, other, q - 0.1, q + 0.1, q - 0.2, q + 0.2, q - 0.4, q + 0.4}) {
                    const BandSetting trial{nearFrequencies[fi], nearGains[gi], DspBandLimits::roundQ(trialQ)};
                    if (trial.q < qLow - 1e-9 || trial.q > qHigh + 1e-9 || trial.gain < DspBandLimits::kMinGain ||
                        trial.gain > gainHigh || trial.gain == 0.0 || trial.frequency < frequencyLow ||
                        trial.frequency > frequencyHigh)
                        continue;
                    magnitude.levels(trial, levels.data());
                    for (std::size_t i = 0; i < m; ++i)
                        residual[i] = base[i] + placed[i] - bandLevels[k][i] - bandLevels[j][i] + levels[i];
                    const double trialError = fitError(residual);
                    if (trialError >= error)
                        continue;
                    if (holdBoost) {
                        check.levels(trial, levelsCheck.data());
                        bool fits = true;
                        for (std::size_t c = 0; c < check.size() && fits; ++c)
                            fits = placedCheck[c] - bandCheck[k][c] - bandCheck[j][c] + levelsCheck[c] <=
                                   std::max(gainHigh + kMergeBoostSlack, placedCheck[c]);
                        if (!fits)
                            continue;
                        mergedCheck = levelsCheck;
                    }
                    error = trialError;
                    merged = trial;
                    candidate = levels;
                }
                // Merging altogether may cost that much, however it is shared.
                if (error > beforeMerging + std::max(kMergeTolerance, cut ? kMergeShare * beforeMerging : 0.0))
                    continue;
                if (holdBoost) {
                    for (std::size_t c = 0; c < check.size(); ++c)
                        placedCheck[c] += mergedCheck[c] - bandCheck[k][c] - bandCheck[j][c];
                    bandCheck[k] = mergedCheck;
                    std::fill(bandCheck[j].begin(), bandCheck[j].end(), 0.0);
                }
                best = error;
                for (std::size_t i = 0; i < m; ++i)
                    placed[i] += candidate[i] - bandLevels[k][i] - bandLevels[j][i];
                bandLevels[k] = candidate;
                std::fill(bandLevels[j].begin(), bandLevels[j].end(), 0.0);
                bands[k] = merged;
                bands[j].gain = 0.0;
                any = true;
            }
        }
        return any;
    };
    while (mergePass()) {
    }

    // Bands that hardly help are left out: an installer should not be handed
    // five bands stacked where one does, nor a band that moves the error by
    // a thousandth of a dB. Smallest gains are tried first.
    std::vector<std::size_t> order(bands.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return std::abs(bands[a].gain) < std::abs(bands[b].gain); });
    std::fill(candidate.begin(), candidate.end(), 0.0);
    std::fill(levelsCheck.begin(), levelsCheck.end(), 0.0);
    for (std::size_t k : order) {
        const double error = errorWith(k, candidate);
        // Leaving out a cut may uncover a boost beside it.
        if (error <= best + kPruneTolerance && boostFits(k, levelsCheck)) {
            replaceCheck(k, levelsCheck);
            best = std::max(best, error);
            for (std::size_t i = 0; i < m; ++i)
                placed[i] -= bandLevels[k][i];
            std::fill(bandLevels[k].begin(), bandLevels[k].end(), 0.0);
            bands[k].gain = 0.0;
        }
    }

    // The re-check: only bands that change something and that the DSP can hold.
    std::vector<BandSetting> proposed;
    for (const BandSetting& band : bands)
        if (band.gain != 0.0 && DspBandLimits::fits(band) && band.gain <= gainHigh && band.q >= qLow - 1e-9 &&
            band.q <= qHigh + 1e-9)
            proposed.push_back(band);
    std::sort(proposed.begin(), proposed.end(),
              [](const BandSetting& a, const BandSetting& b) { return a.frequency < b.frequency; });

    // Errors and the prediction from the proposed bands themselves.
    std::fill(placed.begin(), placed.end(), 0.0);
    for (const BandSetting& band : proposed) {
        magnitude.levels(band, levels.data());
        for (std::size_t i = 0; i < m; ++i)
            placed[i] += levels[i];
    }
    for (std::size_t i = 0; i < m; ++i)
        residual[i] = base[i] + placed[i];
    // After: at the fit's level, against the target as it is drawn with them.
    result.levelDb = levelFor(residual);
    result.rmsAfter = rmsAt(residual, result.levelDb);

    const BandMagnitude fullGrid(grid);
    std::vector<double> all(grid.size());
    result.predicted.assign(grid.size(), std::numeric_limits<double>::quiet_NaN());
    std::vector<double> bandSum(grid.size(), 0.0);
    for (const BandSetting& band : proposed) {
        fullGrid.levels(band, all.data());
        for (std::size_t i = 0; i < grid.size(); ++i)
            bandSum[i] += all[i];
    }
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (problem.measured.measured(i))
            result.predicted[i] = problem.measured.levels[i] + problem.fixedDb[i] + bandSum[i];

    result.bands = std::move(proposed);
    result.ok = true;
    return result;
}

} // namespace korvell
