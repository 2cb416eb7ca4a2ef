/*
 * Turns a fine power spectrum into band powers with weights worked out once, at construction. The
 * weights of successive bands lie end to end in one flat array, beside each band's first bin and
 * the place where its run starts. Mapping is then one dot product per band.
 */
#include "core/rta/band_power_mapper.h"

#include <algorithm>
#include <cmath>

namespace korvell {

BandPowerMapper::BandPowerMapper(const FractionalOctaveBands& bands, int fftSize, int sampleRate)
{
    const double binWidth = static_cast<double>(sampleRate) / fftSize;
    const std::size_t lastBin = static_cast<std::size_t>(fftSize / 2);
    for (std::size_t band = 0; band < bands.size(); ++band) {
        const double lo = bands.lowerEdge(band);
        // Nothing is counted above the last bin's frequency. A band wholly beyond it gets a single
        // zero weight and so reads zero power.
        const double hi = std::min(bands.upperEdge(band), lastBin * binWidth);
        offset_.push_back(weights_.size());
        // Adding half before flooring picks the bin whose stretch holds the lower edge: with bins
        // 10 Hz apart, 97 Hz gives 9.7 + 0.5, so bin 10 (95 to 105 Hz).
        const auto firstBin =
            std::min(lastBin, static_cast<std::size_t>(std::max(0.0, std::floor(lo / binWidth + 0.5))));
        first_.push_back(firstBin);
        for (std::size_t bin = firstBin; bin <= lastBin; ++bin) {
            const double binLo = (bin - 0.5) * binWidth;
            const double binHi = (bin + 0.5) * binWidth;
            if (binLo >= hi)
                break;
            const double inside = std::min(binHi, hi) - std::max(binLo, lo);
            weights_.push_back(std::max(0.0, inside) / binWidth);
        }
    }
    // Closing entry, so that map can take offset_[band + 1] for the last band too.
    offset_.push_back(weights_.size());
}

void BandPowerMapper::map(std::span<const double> power, std::span<double> bandPower) const
{
    for (std::size_t band = 0; band < first_.size(); ++band) {
        double sum = 0.0;
        const std::size_t count = offset_[band + 1] - offset_[band];
        const double* w = weights_.data() + offset_[band];
        const double* p = power.data() + first_[band];
        for (std::size_t i = 0; i < count; ++i)
            sum += w[i] * p[i];
        bandPower[band] = sum;
    }
}

} // namespace korvell
