/*
 * Checks slopeOrder against a table: 0 to -36 in steps of 6, and -48, give slope / -6, while the
 * other values, -42 included, give -1.
 */
#include "core/store/slope_order.h"

#include <gtest/gtest.h>

namespace korvell {
namespace {

TEST(SlopeOrder, EverySlopeOfTheListAndStrangers)
{
    const struct {
        int slope;
        int order;
    } cases[] = {{0, 0},   {-6, 1},  {-12, 2}, {-18, 3},  {-24, 4},  {-30, 5}, {-36, 6},
                 {-48, 8}, {-7, -1}, {6, -1},  {-42, -1}, {-60, -1}, {1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(slopeOrder(c.slope), c.order) << "slope " << c.slope;
}

} // namespace
} // namespace korvell
