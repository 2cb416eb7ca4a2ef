#include "core/store/slope_order.h"

#include <algorithm>
#include <array>

namespace korvell {

namespace {
constexpr std::array<int, 8> kSlopes{0, -6, -12, -18, -24, -30, -36, -48};
constexpr int kMaxOrder = 4;
} // namespace

int slopeOrder(int slope)
{
    const auto found = std::find(kSlopes.begin(), kSlopes.end(), slope);
    if (found == kSlopes.end())
        return -1;
    return std::min(static_cast<int>(found - kSlopes.begin()), kMaxOrder);
}

} // namespace korvell
