/*
 * Converts between an output's stored settings and the auto-EQ fit, in both directions. problem()
 * turns the crossovers, volume and active bands into dB levels on the curve grid; store() writes
 * chosen bands into the channel's slots. output is not range-checked, so the caller must pass a
 * valid index.
 */
#include "core/measurement/output_fit.h"

#include "core/measurement/curve_grid.h"
#include "core/measurement/dsp_band_limits.h"
#include "core/measurement/output_response.h"

#include <cmath>

namespace korvell {

namespace {

std::vector<double> levelsOf(const std::vector<Complex>& response, double gain)
{
    std::vector<double> levels(response.size());
    for (std::size_t i = 0; i < response.size(); ++i)
        levels[i] = 20.0 * std::log10(std::abs(response[i]) * gain);
    return levels;
}

} // namespace

AutoEq::Problem OutputFit::problem(const ModeModel& mode, int output, const SampledResponse& measured,
                                   std::vector<double> target, const AutoEqOptions& options)
{
    const std::vector<double>& grid = CurveGrid::frequencies();
    const auto index = static_cast<std::size_t>(output);
    AutoEq::Problem problem;
    // Only the address is kept, so the grid must outlive the problem.
    problem.grid = &grid;
    problem.measured = measured;
    problem.target = std::move(target);
    // Polarity and delay change no level; the volume and the crossovers do.
    const double volume = std::pow(10.0, mode.volumes[index] / 100.0 / 20.0);
    // volumes are in hundredths of a dB: -600 is -6 dB, a factor of about 0.50. The volume enters
    // here alone; the bands below use a gain of 1.0 so that it is not counted twice.
    problem.fixedDb = levelsOf(OutputResponse::crossOver(mode.crossOvers[index], grid), volume);
    problem.currentBandsDb = levelsOf(OutputResponse::bands(OutputResponse::activeBands(mode.equalizers[index]), grid), 1.0);
    problem.options = options;
    return problem;
}

bool OutputFit::store(ChannelBands& channel, const std::vector<BandSetting>& bands, const std::vector<bool>& usable)
{
    // An empty usable allows every slot; in a shorter one the missing entries count as not usable.
    // {true, false, true} gives slots 0 and 2.
    std::vector<std::size_t> slots;
    for (std::size_t slot = 0; slot < channel.size(); ++slot)
        if (usable.empty() || (slot < usable.size() && usable[slot]))
            slots.push_back(slot);
    if (bands.size() > slots.size())
        return false;
    // Every band is checked before the first write, so a refusal leaves the channel untouched.
    for (const BandSetting& band : bands)
        if (!DspBandLimits::fits(band))
            return false;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        EqualizerModel& model = channel[slots[k]];
        if (k < bands.size()) {
            model = DspBandLimits::toModel(bands[k]);
        } else {
            // Only gain and valid are reset here; with no bands at all, this happens to every
            // usable slot.
            model.gain = 0;
            model.valid = 0;
        }
    }
    return true;
}

} // namespace korvell
