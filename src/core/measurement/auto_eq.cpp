#include "core/measurement/auto_eq.h"

#include "core/measurement/band_magnitude.h"
#include "core/measurement/dsp_band_limits.h"

#include <Eigen/Core>
#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cmath>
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
// How much RMS error (dB) leaving out a band may add.
constexpr double kPruneTolerance = 0.002;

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

// Residuals at the fit points: base + Σ bands − level, the bands and the level
// being the unknowns (three per band, then the level). The Jacobian is formed
// band by band: a band's parameters touch only that band's levels.
class FitFunctor {
  public:
    FitFunctor(const BandMagnitude& magnitude, const std::vector<double>& base, int bandCount, const Bounds& bounds)
        : _magnitude(magnitude), _base(base), _bandCount(bandCount), _bounds(bounds), _levels(base.size()),
          _shifted(base.size())
    {
    }

    int inputs() const { return _bandCount * kParamsPerBand + 1; }
    int values() const { return static_cast<int>(_base.size()); }

    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& residuals) const
    {
        const Eigen::Index m = values();
        for (Eigen::Index i = 0; i < m; ++i)
            residuals[i] = _base[i] - x[inputs() - 1];
        for (int k = 0; k < _bandCount; ++k) {
            _magnitude.levels(decode(x.data() + k * kParamsPerBand, _bounds), _levels.data());
            for (Eigen::Index i = 0; i < m; ++i)
                residuals[i] += _levels[i];
        }
        return 0;
    }

    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& jacobian) const
    {
        const Eigen::Index m = values();
        double u[kParamsPerBand];
        for (int k = 0; k < _bandCount; ++k) {
            const double* at = x.data() + k * kParamsPerBand;
            _magnitude.levels(decode(at, _bounds), _levels.data());
            for (int p = 0; p < kParamsPerBand; ++p) {
                std::copy(at, at + kParamsPerBand, u);
                u[p] += kDerivativeStep;
                _magnitude.levels(decode(u, _bounds), _shifted.data());
                for (Eigen::Index i = 0; i < m; ++i)
                    jacobian(i, k * kParamsPerBand + p) = (_shifted[i] - _levels[i]) / kDerivativeStep;
            }
        }
        jacobian.col(inputs() - 1).setConstant(-1.0);
        return 0;
    }

  private:
    const BandMagnitude& _magnitude;
    const std::vector<double>& _base;
    int _bandCount;
    Bounds _bounds;
    mutable std::vector<double> _levels;
    mutable std::vector<double> _shifted;
};

// Refines bands (and the level) against base with Levenberg–Marquardt; the
// bands come back inside their bounds whatever the optimiser does.
void refine(const BandMagnitude& magnitude, const std::vector<double>& base, std::vector<BandSetting>& bands,
            double& level, const Bounds& bounds, int maxEvaluations)
{
    if (bands.empty())
        return;
    FitFunctor functor(magnitude, base, static_cast<int>(bands.size()), bounds);
    Eigen::VectorXd x(functor.inputs());
    for (std::size_t k = 0; k < bands.size(); ++k)
        encode(bands[k], bounds, x.data() + k * kParamsPerBand);
    x[functor.inputs() - 1] = level;
    Eigen::LevenbergMarquardt<FitFunctor> optimiser(functor);
    optimiser.parameters.maxfev = maxEvaluations;
    optimiser.parameters.ftol = 1e-7;
    optimiser.parameters.xtol = 1e-7;
    optimiser.minimize(x);
    if (!x.allFinite())
        return; // keep the starting point rather than anything undefined
    for (std::size_t k = 0; k < bands.size(); ++k)
        bands[k] = decode(x.data() + k * kParamsPerBand, bounds);
    level = x[functor.inputs() - 1];
}

// RMS of (base + extra − level) with the best level, the mean.
double shapeRms(const std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double sum = 0.0;
    for (double v : values)
        sum += (v - mean) * (v - mean);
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
    result.rmsBefore = shapeRms(before);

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
    std::vector<double> placed(m, 0.0); // Σ of the bands placed so far
    std::vector<double> levels(m);
    std::vector<BandSetting> bands;
    double level = 0.0;

    // Greedy placement, each new band refined alone against what is there.
    std::vector<double> residual(m), deviation(m);
    for (int k = 0; k < o.bands; ++k) {
        for (std::size_t i = 0; i < m; ++i)
            residual[i] = base[i] + placed[i];
        // Where the result should end up: with boosts, the middle of the
        // response; cuts only can lower peaks but not fill dips, so lower.
        level = quantile(residual, gainHigh > 0.0 ? 0.5 : 0.25);
        for (std::size_t i = 0; i < m; ++i)
            deviation[i] = residual[i] - level;
        const std::optional<BandSetting> band = nextBand(deviation, frequencies, bounds);
        if (!band)
            break;
        std::vector<BandSetting> one{*band};
        refine(magnitude, residual, one, level, bounds, kSingleEvaluations);
        magnitude.levels(one.front(), levels.data());
        for (std::size_t i = 0; i < m; ++i)
            placed[i] += levels[i];
        bands.push_back(one.front());
    }

    // All bands together, on every other point: the grid is four times finer
    // than the narrowest band the DSP allows, and half the points halve the
    // optimiser's work. The touch-up and the errors use every point again.
    {
        std::vector<double> sparseFrequencies, sparseBase;
        for (std::size_t i = 0; i < m; i += 2) {
            sparseFrequencies.push_back(frequencies[i]);
            sparseBase.push_back(base[i]);
        }
        refine(BandMagnitude(sparseFrequencies), sparseBase, bands, level, bounds, kJointEvaluations);
    }

    // Onto the DSP's steps, then touched up one step at a time.
    for (BandSetting& band : bands) {
        band = DspBandLimits::round(band);
        band.gain = std::clamp(band.gain, DspBandLimits::kMinGain, gainHigh);
        band.q = std::clamp(band.q, qLow, qHigh);
        band.frequency = std::clamp(band.frequency, frequencyLow, frequencyHigh);
    }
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
        return shapeRms(residual);
    };
    std::vector<double> candidate(m);
    for (std::size_t i = 0; i < m; ++i)
        residual[i] = base[i] + placed[i];
    double best = shapeRms(residual);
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
                if (error < best - 1e-9) {
                    best = error;
                    for (std::size_t i = 0; i < m; ++i)
                        placed[i] += candidate[i] - bandLevels[k][i];
                    bandLevels[k] = candidate;
                    bands[k] = trial;
                    improved = true;
                }
            }
        }
        if (!improved)
            break;
    }

    // Bands that hardly help are left out: an installer should not be handed
    // five bands stacked where one does, nor a band that moves the error by
    // a thousandth of a dB. Smallest gains are tried first.
    std::vector<std::size_t> order(bands.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return std::abs(bands[a].gain) < std::abs(bands[b].gain); });
    std::fill(candidate.begin(), candidate.end(), 0.0);
    for (std::size_t k : order) {
        const double error = errorWith(k, candidate);
        if (error <= best + kPruneTolerance) {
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
    result.rmsAfter = shapeRms(residual);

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
