#include "core/store/slope_order.h"

#include <algorithm>
#include <array>

namespace korvell {

namespace {
constexpr std::array<int, 8> kSlopes{0, -6, -12, -18, -24, -30, -36, -48};
} // namespace

int slopeOrder(int slope)
{
    const auto found = std::find(kSlopes.begin(), kSlopes.end(), slope);
    if (found == kSlopes.end())
        return -1;
    // A Butterworth filter of order n falls by 6·n dB per octave.
    return -slope / 6;
}

} // namespace korvell
