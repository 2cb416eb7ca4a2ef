/*
 * Lists the band centres once, in ascending order, and derives edges from them on demand.
 */
#include "core/rta/fractional_octave_bands.h"

#include <cmath>

namespace korvell {

FractionalOctaveBands::FractionalOctaveBands(int bandsPerOctave) : bandsPerOctave_(bandsPerOctave)
{
    const double n = bandsPerOctave;
    // With n = 3 the limits are -16.93 and 12.97, so k runs from -16 to 12. The 1e-9 keeps a
    // centre that rounding puts just outside.
    const int first = static_cast<int>(std::ceil(n * std::log2(20.0 / 1000.0) - 1e-9));
    const int last = static_cast<int>(std::floor(n * std::log2(20000.0 / 1000.0) + 1e-9));
    for (int k = first; k <= last; ++k)
        centres_.push_back(1000.0 * std::exp2(k / n));
}

double FractionalOctaveBands::lowerEdge(std::size_t band) const
{
    return centres_[band] * std::exp2(-0.5 / bandsPerOctave_);
}

double FractionalOctaveBands::upperEdge(std::size_t band) const
{
    return centres_[band] * std::exp2(0.5 / bandsPerOctave_);
}

} // namespace korvell
