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

// Why the problem cannot be fitted as posed, or nothing: every vector on the
// grid, and every option within what the DSP and the console offer.
const char* problemError(const AutoEq::Problem& problem)
{
    const AutoEqOptions& o = problem.options;
    if (!problem.grid || problem.measured.size() != problem.grid->size() ||
        problem.target.size() != problem.grid->size() || problem.fixedDb.size() != problem.grid->size() ||
        problem.currentBandsDb.size() != problem.grid->size())
        return "the measurement, target and processing must lie on the same grid";
    if (o.bands < 1 || o.bands > AutoEqOptions::kMaxBands)
        return "the number of bands must be 1 to 36";
    if (!(o.maxBoostDb >= 0.0 && o.maxBoostDb <= AutoEqOptions::kMaxBoostLimit))
        return "the maximum boost must be 0 to +6 dB";
    if (o.maxLevelDropDb && !(*o.maxLevelDropDb >= 0.0 && *o.maxLevelDropDb <= AutoEqOptions::kMaxLevelDropLimit))
        return "the level may come down by 0 to 24 dB";
    if (!(o.minQ >= DspBandLimits::kMinQ - 1e-9 && o.maxQ <= DspBandLimits::kMaxQ + 1e-9 && o.minQ <= o.maxQ))
        return "the Q range must lie within 0.1 to 10";
    if (!(o.lowHz < o.highHz) || !std::isfinite(o.lowHz) || !std::isfinite(o.highHz))
        return "the range must run from a lower to a higher frequency";
    return nullptr;
}

// The fit points: indices of the grid that are measured, inside the range,
// and finite in the target, the processing and the bands as they are.
std::vector<std::size_t> fitPoints(const AutoEq::Problem& problem)
{
    const AutoEqOptions& o = problem.options;
    const std::vector<double>& grid = *problem.grid;
    std::vector<std::size_t> points;
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (grid[i] >= o.lowHz && grid[i] <= o.highHz && problem.measured.measured(i) &&
            std::isfinite(problem.fixedDb[i]) && std::isfinite(problem.target[i]) &&
            std::isfinite(problem.currentBandsDb[i]))
            points.push_back(i);
    return points;
}

// The RMS error of the output as it is, at the level that suits it best
// (there is no fit level yet).
double errorBefore(const AutoEq::Problem& problem, const std::vector<std::size_t>& points)
{
    std::vector<double> before;
    for (std::size_t i : points)
        before.push_back(problem.measured.levels[i] + problem.fixedDb[i] - problem.target[i] +
                         problem.currentBandsDb[i]);
    return rmsAt(before, mean(before));
}

// What every step of a fit reads and none changes: the fit points with their
// base (measured + processing − target), every limit on the DSP's steps
// (rounded inwards, so rounding cannot leave them), whether the summed boost
// is held, and how far the target's level may move.
struct FitContext {
    FitContext(const AutoEq::Problem& problem, const std::vector<std::size_t>& points)
        : options(problem.options), grid(*problem.grid), frequencies(pointsOf(grid, points)),
          base(baseOf(problem, points)), magnitude(frequencies), check(boostCheckPoints(grid))
    {
        const double lowHz = grid[points.front()];
        const double highHz = grid[points.back()];
        gainHigh = std::floor(std::min(options.maxBoostDb, DspBandLimits::kMaxGain) / DspBandLimits::kGainStep) *
                   DspBandLimits::kGainStep;
        qLow = std::ceil(options.minQ * 10.0 - 1e-9) / 10.0;
        qHigh = std::floor(options.maxQ * 10.0 + 1e-9) / 10.0;
        frequencyLow = std::max(std::ceil(lowHz), double(DspBandLimits::kMinFrequency));
        frequencyHigh = std::min(std::floor(highHz), double(DspBandLimits::kMaxFrequency));
        bounds = {std::log(frequencyLow), std::log(std::max(frequencyHigh, frequencyLow + 1.0)),
                  DspBandLimits::kMinGain, gainHigh, std::log(qLow), std::log(std::max(qHigh, qLow))};
        // The bands may each boost up to the limit, but together never by more,
        // anywhere on the grid: side by side on a rolled-off woofer they would
        // otherwise add up far beyond what the installer allowed.
        holdBoost = gainHigh > 0.0 && options.limitSummedBoost;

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
        cutsOnly = gainHigh <= 0.0;
        median = quantile(base, 0.5);
        allowance = options.maxLevelDropDb.value_or(cutsOnly ? 0.0 : gainHigh);
        levelHeld = cutsOnly && allowance <= 0.0;
        levelFloor = median - allowance;
    }

    std::size_t size() const { return frequencies.size(); }

    // The level that suits values (base + bands) best under the level rule.
    double levelFor(const std::vector<double>& values) const
    {
        return levelHeld ? levelFloor : std::max(levelFloor, mean(values));
    }
    // The RMS error of values at the level that suits them.
    double fitError(const std::vector<double>& values) const { return rmsAt(values, levelFor(values)); }

    const AutoEqOptions& options;
    const std::vector<double>& grid;
    const std::vector<double> frequencies; // of the fit points
    const std::vector<double> base;        // dB at the fit points
    const BandMagnitude magnitude;         // at the fit points
    const BandMagnitude check;             // at the boost check points
    double gainHigh = 0.0;
    double qLow = 0.0, qHigh = 0.0;
    double frequencyLow = 0.0, frequencyHigh = 0.0;
    Bounds bounds{};
    bool holdBoost = false;
    bool cutsOnly = false;
    double median = 0.0;
    double allowance = 0.0;
    bool levelHeld = false;
    double levelFloor = 0.0;

  private:
    static std::vector<double> pointsOf(const std::vector<double>& grid, const std::vector<std::size_t>& points)
    {
        std::vector<double> frequencies;
        for (std::size_t i : points)
            frequencies.push_back(grid[i]);
        return frequencies;
    }
    static std::vector<double> baseOf(const AutoEq::Problem& problem, const std::vector<std::size_t>& points)
    {
        std::vector<double> base;
        for (std::size_t i : points)
            base.push_back(problem.measured.levels[i] + problem.fixedDb[i] - problem.target[i]);
        return base;
    }
};

// The bands seeded so far, before any rounding, with their summed levels at
// the fit points and at the boost check points.
struct Placement {
    explicit Placement(const FitContext& context)
        : placed(context.size(), 0.0), placedCheck(context.check.size(), 0.0), levels(context.size()),
          levelsCheck(context.check.size())
    {
    }

    void add(const FitContext& context, const BandSetting& band)
    {
        context.magnitude.levels(band, levels.data());
        for (std::size_t i = 0; i < placed.size(); ++i)
            placed[i] += levels[i];
        context.check.levels(band, levelsCheck.data());
        for (std::size_t j = 0; j < placedCheck.size(); ++j)
            placedCheck[j] += levelsCheck[j];
        bands.push_back(band);
    }

    std::vector<BandSetting> bands;
    std::vector<double> placed;      // Σ of the bands at the fit points
    std::vector<double> placedCheck; // Σ of the bands at the boost check points

  private:
    std::vector<double> levels, levelsCheck;
};

// A dip deeper than the largest boost cannot be filled by boosting alone:
// the target comes down instead, at most by the largest boost, and the rest
// of the range with it, by broad cuts that together lower it evenly, which
// leaves the shape and frees that much boost. Places those cuts (none when
// the target need not come down or too few bands are allowed) and returns
// the level the cuts-only greedy pass aims at: where the broad cuts put the
// response's middle.
double placeBroadCuts(const FitContext& context, Placement& placement)
{
    double cutLevel = context.median;
    const AutoEqOptions& o = context.options;
    if (!((context.cutsOnly ? !context.levelHeld : o.limitSummedBoost) && o.bands >= 2 * kBroadCuts))
        return cutLevel;
    double deepest = 0.0;
    for (double b : context.base)
        deepest = std::max(deepest, context.median - b);
    const double lower = std::min(deepest - context.gainHigh, context.allowance);
    if (lower <= kSmallestDeviationDb)
        return cutLevel;
    cutLevel = context.median - lower;
    const Bounds& bounds = context.bounds;
    std::vector<BandSetting> broad;
    const double broadQ = std::clamp(kBroadCutQ, std::exp(bounds.lnQLow), std::exp(bounds.lnQHigh));
    for (int k = 0; k < kBroadCuts; ++k) {
        const double share = (k + 0.5) / kBroadCuts;
        broad.push_back({std::exp(bounds.lnFrequencyLow + share * (bounds.lnFrequencyHigh - bounds.lnFrequencyLow)),
                         std::max(-lower, bounds.gainLow), broadQ});
    }
    const std::vector<double> even(context.size(), lower);
    double none = 0.0;
    refine(context.magnitude, even, broad, none, bounds, kSingleEvaluations * kBroadCuts, {}, LevelRule{});
    for (const BandSetting& band : broad)
        placement.add(context, band);
    return cutLevel;
}

// The greedy pass: up to the allowed number of bands, each placed on the
// largest remaining deviation and refined alone against what is there, its
// boost cut back to what the summed limit leaves. level comes back where the
// last band was aimed (unchanged when no band was placed).
void placeGreedily(const FitContext& context, Placement& placement, double cutLevel, double& level)
{
    const std::size_t m = context.size();
    const double gainHigh = context.gainHigh;
    const LevelRule greedyLevel{true, context.levelFloor};
    std::vector<double> residual(m), deviation(m), levels(m);
    std::vector<bool> exhausted(m, false);
    for (int k = static_cast<int>(placement.bands.size()); k < context.options.bands; ++k) {
        for (std::size_t i = 0; i < m; ++i)
            residual[i] = context.base[i] + placement.placed[i];
        // Where the result should end up: with boosts, the middle of the
        // response; cuts only, the floor or where the broad cuts put it.
        level = context.levelHeld  ? context.levelFloor
                : context.cutsOnly ? std::max(context.levelFloor, cutLevel)
                                   : std::max(context.levelFloor, quantile(residual, 0.5));
        // A dip only counts as deep as the boost still left there.
        for (std::size_t i = 0; i < m; ++i)
            deviation[i] = std::max(residual[i] - level,
                                    exhausted[i] ? 0.0 : std::min(0.0, placement.placed[i] - gainHigh));
        const std::optional<BandSetting> band = nextBand(deviation, context.frequencies, context.bounds);
        if (!band)
            break;
        std::vector<BandSetting> one{*band};
        refine(context.magnitude, residual, one, level, context.bounds, kSingleEvaluations, {}, greedyLevel);
        if (context.holdBoost && one.front().gain > 0.0) {
            const BandSetting wanted = one.front();
            one.front() = withinBoost(wanted, context.check, placement.placedCheck, gainHigh);
            // Where the sum has reached the limit no further band can help:
            // the greedy pass looks elsewhere rather than stack more there.
            if (one.front().gain < 0.5 * wanted.gain) {
                context.magnitude.levels(wanted, levels.data());
                for (std::size_t i = 0; i < m; ++i)
                    if (levels[i] > 0.5 * wanted.gain)
                        exhausted[i] = true;
            }
        }
        placement.add(context, one.front());
    }
}

// All bands refined together, on every other point: the grid is four times
// finer than the narrowest band the DSP allows, and half the points halve the
// optimiser's work. The touch-up and the errors use every point again.
void refineTogether(const FitContext& context, std::vector<BandSetting>& bands, double& level)
{
    std::vector<double> sparseFrequencies, sparseBase, sparseGrid;
    for (std::size_t i = 0; i < context.size(); i += 2) {
        sparseFrequencies.push_back(context.frequencies[i]);
        sparseBase.push_back(context.base[i]);
    }
    for (std::size_t i = 0; i < context.grid.size(); i += 2)
        sparseGrid.push_back(context.grid[i]);
    const BandMagnitude sparseCheck(sparseGrid);
    BoostLimit boost;
    if (context.holdBoost)
        boost = {&sparseCheck, context.gainHigh};
    refine(BandMagnitude(sparseFrequencies), sparseBase, bands, level, context.bounds, kJointEvaluations, boost,
           {context.levelHeld, context.levelFloor});
}

// The bands on the DSP's steps, and the steps that improve them: made from
// the refined bands (rounded and clamped into the limits), then held to the
// summed boost, touched up, merged and pruned, in that order. Keeps every
// band's levels at the fit points and at the boost check points with their
// sums, and the error of the set as it stands (best); a band left out keeps
// its slot with no gain.
class RoundedFit {
  public:
    RoundedFit(const FitContext& context, std::vector<BandSetting> bands)
        : _c(context), _bands(std::move(bands)), _placed(context.size(), 0.0),
          _placedCheck(context.check.size(), 0.0), _levels(context.size()), _levelsCheck(context.check.size()),
          _residual(context.size()), _candidate(context.size())
    {
        for (BandSetting& band : _bands) {
            band = DspBandLimits::round(band);
            band.gain = std::clamp(band.gain, DspBandLimits::kMinGain, _c.gainHigh);
            band.q = std::clamp(band.q, _c.qLow, _c.qHigh);
            band.frequency = std::clamp(band.frequency, _c.frequencyLow, _c.frequencyHigh);
        }
        _bandCheck.assign(_bands.size(), std::vector<double>(_c.holdBoost ? _c.check.size() : 0));
    }

    // The hard limit on the summed boost: where the sum is highest, the band
    // lifting most there gives up a step, until the sum fits everywhere. Then
    // the bands' levels at the fit points and the error they leave.
    void holdSummedBoost()
    {
        if (_c.holdBoost) {
            for (std::size_t k = 0; k < _bands.size(); ++k) {
                _c.check.levels(_bands[k], _bandCheck[k].data());
                for (std::size_t j = 0; j < _c.check.size(); ++j)
                    _placedCheck[j] += _bandCheck[k][j];
            }
            for (;;) {
                const auto peak = std::max_element(_placedCheck.begin(), _placedCheck.end());
                if (peak == _placedCheck.end() || *peak <= _c.gainHigh)
                    break;
                const std::size_t j = static_cast<std::size_t>(peak - _placedCheck.begin());
                std::size_t lifting = 0;
                for (std::size_t k = 1; k < _bands.size(); ++k)
                    if (_bandCheck[k][j] > _bandCheck[lifting][j])
                        lifting = k;
                BandSetting& band = _bands[lifting];
                band.gain = std::max(0.0, band.gain - DspBandLimits::kGainStep);
                for (std::size_t i = 0; i < _c.check.size(); ++i)
                    _placedCheck[i] -= _bandCheck[lifting][i];
                _c.check.levels(band, _bandCheck[lifting].data());
                for (std::size_t i = 0; i < _c.check.size(); ++i)
                    _placedCheck[i] += _bandCheck[lifting][i];
            }
        }
        const std::size_t m = _c.size();
        _bandLevels.assign(_bands.size(), std::vector<double>(m));
        for (std::size_t k = 0; k < _bands.size(); ++k) {
            _c.magnitude.levels(_bands[k], _bandLevels[k].data());
            for (std::size_t i = 0; i < m; ++i)
                _placed[i] += _bandLevels[k][i];
        }
        for (std::size_t i = 0; i < m; ++i)
            _residual[i] = _c.base[i] + _placed[i];
        _best = _c.fitError(_residual);
    }

    // Up to three passes of single steps (gain, Q, 1 % of frequency, each
    // way) on every band, each kept when it lowers the error and the summed
    // boost still fits.
    void touchUp()
    {
        for (int pass = 0; pass < 3; ++pass) {
            bool improved = false;
            for (std::size_t k = 0; k < _bands.size(); ++k) {
                const BandSetting current = _bands[k];
                const BandSetting trials[] = {
                    {current.frequency, current.gain - DspBandLimits::kGainStep, current.q},
                    {current.frequency, current.gain + DspBandLimits::kGainStep, current.q},
                    {current.frequency, current.gain, DspBandLimits::roundQ(current.q - DspBandLimits::kQStep)},
                    {current.frequency, current.gain, DspBandLimits::roundQ(current.q + DspBandLimits::kQStep)},
                    {std::round(current.frequency * 0.99), current.gain, current.q},
                    {std::round(current.frequency * 1.01), current.gain, current.q},
                };
                for (const BandSetting& trial : trials) {
                    if (trial.gain < DspBandLimits::kMinGain || trial.gain > _c.gainHigh ||
                        trial.q < _c.qLow - 1e-9 || trial.q > _c.qHigh + 1e-9 || trial.frequency < _c.frequencyLow ||
                        trial.frequency > _c.frequencyHigh)
                        continue;
                    _c.magnitude.levels(trial, _candidate.data());
                    const double error = _errorWith(k, _candidate);
                    if (error >= _best - 1e-9)
                        continue;
                    if (_c.holdBoost) {
                        _c.check.levels(trial, _levelsCheck.data());
                        if (!_boostFits(k, _levelsCheck))
                            continue;
                        _replaceCheck(k, _levelsCheck);
                    }
                    _best = error;
                    for (std::size_t i = 0; i < _c.size(); ++i)
                        _placed[i] += _candidate[i] - _bandLevels[k][i];
                    _bandLevels[k] = _candidate;
                    _bands[k] = trial;
                    improved = true;
                }
            }
            if (!improved)
                break;
        }
    }

    // Two bands on (nearly) the same frequency become one with their gains
    // added, when that costs next to nothing: an installer should not be
    // handed two -0.5 dB bands at 102 Hz. Passes repeat, as a merged band may
    // now lie beside a third.
    void mergeClose()
    {
        const double beforeMerging = _best;
        while (_mergePass(beforeMerging)) {
        }
    }

    // Bands that hardly help are left out: an installer should not be handed
    // five bands stacked where one does, nor a band that moves the error by
    // a thousandth of a dB. Smallest gains are tried first.
    void pruneWeak()
    {
        std::vector<std::size_t> order(_bands.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return std::abs(_bands[a].gain) < std::abs(_bands[b].gain); });
        std::fill(_candidate.begin(), _candidate.end(), 0.0);
        std::fill(_levelsCheck.begin(), _levelsCheck.end(), 0.0);
        for (std::size_t k : order) {
            const double error = _errorWith(k, _candidate);
            // Leaving out a cut may uncover a boost beside it.
            if (error <= _best + kPruneTolerance && _boostFits(k, _levelsCheck)) {
                _replaceCheck(k, _levelsCheck);
                _best = std::max(_best, error);
                for (std::size_t i = 0; i < _c.size(); ++i)
                    _placed[i] -= _bandLevels[k][i];
                std::fill(_bandLevels[k].begin(), _bandLevels[k].end(), 0.0);
                _bands[k].gain = 0.0;
            }
        }
    }

    // The re-check: only bands that change something and that the DSP can
    // hold, by rising frequency.
    std::vector<BandSetting> proposed() const
    {
        std::vector<BandSetting> proposed;
        for (const BandSetting& band : _bands)
            if (band.gain != 0.0 && DspBandLimits::fits(band) && band.gain <= _c.gainHigh &&
                band.q >= _c.qLow - 1e-9 && band.q <= _c.qHigh + 1e-9)
                proposed.push_back(band);
        std::sort(proposed.begin(), proposed.end(),
                  [](const BandSetting& a, const BandSetting& b) { return a.frequency < b.frequency; });
        return proposed;
    }

  private:
    // The error with band k's levels replaced by candidate.
    double _errorWith(std::size_t k, const std::vector<double>& candidate)
    {
        for (std::size_t i = 0; i < _c.size(); ++i)
            _residual[i] = _c.base[i] + _placed[i] - _bandLevels[k][i] + candidate[i];
        return _c.fitError(_residual);
    }

    // Whether replacing band k's check levels by candidate keeps the sum within the limit.
    bool _boostFits(std::size_t k, const std::vector<double>& candidate) const
    {
        if (!_c.holdBoost)
            return true;
        for (std::size_t j = 0; j < _c.check.size(); ++j)
            if (_placedCheck[j] - _bandCheck[k][j] + candidate[j] > _c.gainHigh)
                return false;
        return true;
    }

    void _replaceCheck(std::size_t k, const std::vector<double>& candidate)
    {
        if (!_c.holdBoost)
            return;
        for (std::size_t j = 0; j < _c.check.size(); ++j)
            _placedCheck[j] += candidate[j] - _bandCheck[k][j];
        _bandCheck[k] = candidate;
    }

    // One pass over the pairs; true when it merged any. Merging altogether
    // may cost a little more than the error before merging, however it is shared.
    bool _mergePass(double beforeMerging)
    {
        const std::size_t m = _c.size();
        const double gainHigh = _c.gainHigh;
        std::vector<double> mergedCheck(_c.holdBoost ? _c.check.size() : 0);
        bool any = false;
        for (std::size_t k = 0; k < _bands.size(); ++k) {
            for (std::size_t j = k + 1; j < _bands.size() && _bands[k].gain != 0.0; ++j) {
                if (_bands[j].gain == 0.0 ||
                    std::abs(std::log(_bands[j].frequency / _bands[k].frequency)) > kMergeSpan)
                    continue;
                // Two peaking bands in a row are not quite one of twice the gain:
                // the merged band may be a little wider or narrower.
                const bool keepK = std::abs(_bands[k].gain) >= std::abs(_bands[j].gain);
                BandSetting merged = keepK ? _bands[k] : _bands[j];
                merged.gain = std::clamp(DspBandLimits::roundGain(_bands[k].gain + _bands[j].gain),
                                         DspBandLimits::kMinGain, gainHigh);
                double error = std::numeric_limits<double>::infinity();
                const double q = merged.q;
                const double other = keepK ? _bands[j].q : _bands[k].q;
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
                    if (trial.q < _c.qLow - 1e-9 || trial.q > _c.qHigh + 1e-9 ||
                        trial.gain < DspBandLimits::kMinGain || trial.gain > gainHigh || trial.gain == 0.0 ||
                        trial.frequency < _c.frequencyLow || trial.frequency > _c.frequencyHigh)
                        continue;
                    _c.magnitude.levels(trial, _levels.data());
                    for (std::size_t i = 0; i < m; ++i)
                        _residual[i] = _c.base[i] + _placed[i] - _bandLevels[k][i] - _bandLevels[j][i] + _levels[i];
                    const double trialError = _c.fitError(_residual);
                    if (trialError >= error)
                        continue;
                    if (_c.holdBoost) {
                        _c.check.levels(trial, _levelsCheck.data());
                        bool fits = true;
                        for (std::size_t c = 0; c < _c.check.size() && fits; ++c)
                            fits = _placedCheck[c] - _bandCheck[k][c] - _bandCheck[j][c] + _levelsCheck[c] <=
                                   std::max(gainHigh + kMergeBoostSlack, _placedCheck[c]);
                        if (!fits)
                            continue;
                        mergedCheck = _levelsCheck;
                    }
                    error = trialError;
                    merged = trial;
                    _candidate = _levels;
                }
                if (error > beforeMerging + std::max(kMergeTolerance, cut ? kMergeShare * beforeMerging : 0.0))
                    continue;
                if (_c.holdBoost) {
                    for (std::size_t c = 0; c < _c.check.size(); ++c)
                        _placedCheck[c] += mergedCheck[c] - _bandCheck[k][c] - _bandCheck[j][c];
                    _bandCheck[k] = mergedCheck;
                    std::fill(_bandCheck[j].begin(), _bandCheck[j].end(), 0.0);
                }
                _best = error;
                for (std::size_t i = 0; i < m; ++i)
                    _placed[i] += _candidate[i] - _bandLevels[k][i] - _bandLevels[j][i];
                _bandLevels[k] = _candidate;
                std::fill(_bandLevels[j].begin(), _bandLevels[j].end(), 0.0);
                _bands[k] = merged;
                _bands[j].gain = 0.0;
                any = true;
            }
        }
        return any;
    }

    const FitContext& _c;
    std::vector<BandSetting> _bands;
    std::vector<std::vector<double>> _bandLevels; // each band's levels at the fit points
    std::vector<double> _placed;                  // their sum
    std::vector<std::vector<double>> _bandCheck;  // each band's levels at the boost check points (held boost only)
    std::vector<double> _placedCheck;             // their sum
    double _best = 0.0;                           // the error of the set as it stands
    std::vector<double> _levels, _levelsCheck, _residual, _candidate; // scratch
};

// The proposal's outcome: the level the proposed bands put the target at,
// the error against it, and the prediction on the whole grid (NaN where not
// measured).
void describeProposal(const FitContext& context, const AutoEq::Problem& problem,
                      const std::vector<BandSetting>& proposed, AutoEqResult& result)
{
    const std::size_t m = context.size();
    std::vector<double> placed(m, 0.0), levels(m), residual(m);
    for (const BandSetting& band : proposed) {
        context.magnitude.levels(band, levels.data());
        for (std::size_t i = 0; i < m; ++i)
            placed[i] += levels[i];
    }
    for (std::size_t i = 0; i < m; ++i)
        residual[i] = context.base[i] + placed[i];
    // After: at the fit's level, against the target as it is drawn with them.
    result.levelDb = context.levelFor(residual);
    result.rmsAfter = rmsAt(residual, result.levelDb);

    const std::vector<double>& grid = context.grid;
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
}

} // namespace

AutoEqResult AutoEq::fit(const Problem& problem)
{
    AutoEqResult result;
    if (const char* error = problemError(problem)) {
        result.error = error;
        return result;
    }
    const std::vector<std::size_t> points = fitPoints(problem);
    if (points.size() < 10) {
        result.error = "the measurement covers too little of the range to fit";
        return result;
    }
    result.lowHz = (*problem.grid)[points.front()];
    result.highHz = (*problem.grid)[points.back()];
    result.rmsBefore = errorBefore(problem, points);

    const FitContext context(problem, points);
    Placement placement(context);
    const double cutLevel = placeBroadCuts(context, placement);
    double level = 0.0;
    placeGreedily(context, placement, cutLevel, level);
    refineTogether(context, placement.bands, level);

    RoundedFit rounded(context, std::move(placement.bands));
    rounded.holdSummedBoost();
    rounded.touchUp();
    rounded.mergeClose();
    rounded.pruneWeak();
    result.bands = rounded.proposed();
    describeProposal(context, problem, result.bands, result);
    result.ok = true;
    return result;
}

} // namespace korvell
