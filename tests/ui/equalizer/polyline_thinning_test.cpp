/*
 * Checks thinning of a polyline by its results: how far the thinned line strays from the original
 * points, which points survive, and how many. Sampled curves of 1024 points feed the tolerance and
 * anchor tests, while short hand-written lines cover a corner and the inputs that come back
 * unchanged. The deviation helper walks both lines together from left to right, so it relies on x
 * rising in each.
 */
#include "ui/pages/equalizer/polyline_thinning.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvell {
namespace {

// The vertical distance from each original point to the thinned line at its x.
double largestDeviation(const QPolygonF& original, const QPolygonF& thinned)
{
    double largest = 0;
    // Carried over from point to point and never reset, which is why both lines must be ordered by
    // x.
    qsizetype segment = 0;
    for (const QPointF& point : original) {
        // The size check keeps segment + 1 a valid index, so the last segment serves all remaining
        // points. The thinned line needs at least two points.
        while (segment + 2 < thinned.size() && thinned[segment + 1].x() < point.x())
            ++segment;
        const QPointF a = thinned[segment];
        const QPointF b = thinned[segment + 1];
        const double y = a.y() + (b.y() - a.y()) * (point.x() - a.x()) / (b.x() - a.x());
        largest = std::max(largest, std::abs(y - point.y()));
    }
    return largest;
}

QPolygonF sampled(double (*f)(double), int count = 1024)
{
    QPolygonF points;
    for (int i = 0; i < count; ++i) {
        // Spreads x evenly from 25 to 1225, both included; count must be at least 2 because count
        // - 1 is the divisor.
        const double x = 25.0 + 1200.0 * i / (count - 1);
        points.append(QPointF(x, f(x)));
    }
    return points;
}

TEST(PolylineThinning, KeepsEveryPointWithinTheToleranceAndTheEnds)
{
    struct Case {
        const char* name;
        double (*f)(double);
        // Upper limit on the points left of 1024. Straight lines must shrink to their two ends,
        // while curves need more points to stay within the tolerance.
        qsizetype atMost;
    };
    const Case cases[] = {
        {"flat", [](double) { return 80.0; }, 2},
        {"sloped straight", [](double x) { return 0.3 * x - 7.0; }, 2},
        // A +8 dB peak and a crossover's slope into the bottom of the plot.
        {"peak and slope", [](double x) { return 80.0 - 25.0 * std::exp(-std::pow((x - 600.0) / 40.0, 2)) +
                                                  (x > 1000.0 ? (x - 1000.0) * 0.5 : 0.0); }, 300},
        {"ripple", [](double x) { return 80.0 + 3.0 * std::sin(x / 15.0); }, 700},
    };
    for (const Case& c : cases) {
        const QPolygonF original = sampled(c.f);
        const QPolygonF thinned = PolylineThinning::thin(original, 0.1);
        // Stops here on a shorter result, since the calls below read its first and last points and
        // a whole segment.
        ASSERT_GE(thinned.size(), 2) << c.name;
        EXPECT_EQ(thinned.first(), original.first()) << c.name;
        EXPECT_EQ(thinned.last(), original.last()) << c.name;
        EXPECT_LE(thinned.size(), c.atMost) << c.name;
        // The extra 1e-9 absorbs rounding in the interpolation, so a point right at the tolerance
        // still passes.
        EXPECT_LE(largestDeviation(original, thinned), 0.1 + 1e-9) << c.name;
    }
}

// A drag redraws only the part of the line its change reaches; with fixed
// anchors the thinned line elsewhere is exactly the one drawn before.
TEST(PolylineThinning, FixedAnchorsKeepAChangeFromMovingTheLineElsewhere)
{
    const auto ripple = [](double x) { return 80.0 + 3.0 * std::sin(x / 15.0); };
    const QPolygonF original = sampled(ripple);
    QPolygonF changed = original;
    // Moves eleven points by 20, far beyond the tolerance, all strictly between the anchors at 288
    // (9 * 32) and 320 (10 * 32).
    for (qsizetype i = 300; i <= 310; ++i)
        changed[i].ry() -= 20.0;
    constexpr qsizetype kEvery = 32;
    const QPolygonF before = PolylineThinning::thin(original, 0.1, kEvery);
    const QPolygonF after = PolylineThinning::thin(changed, 0.1, kEvery);
    EXPECT_LE(largestDeviation(original, before), 0.1 + 1e-9);
    EXPECT_LE(largestDeviation(changed, after), 0.1 + 1e-9);
    for (qsizetype i = 0; i < original.size(); i += kEvery)
        EXPECT_TRUE(before.contains(original[i])) << i;
    // The fixed anchors around the change: 288 and 320.
    const auto outside = [&](const QPolygonF& line) {
        // Both anchors count as outside, so the comparison also shows that the changed stretch
        // still starts and ends at the same points.
        QPolygonF kept;
        for (const QPointF& point : line)
            if (point.x() <= original[288].x() || point.x() >= original[320].x())
                kept.append(point);
        return kept;
    };
    EXPECT_EQ(outside(before), outside(after));
    // Without them the greedy runs after the change start elsewhere.
    const auto afterFree = PolylineThinning::thin(changed, 0.1);
    const auto beforeFree = PolylineThinning::thin(original, 0.1);
    // Shows that the equality above comes from the anchors: the same change without them does
    // alter the line outside the stretch.
    EXPECT_NE(outside(beforeFree), outside(afterFree));
}

TEST(PolylineThinning, KeepsASharpCorner)
{
    const QPolygonF corner{{0, 50}, {1, 50}, {2, 50}, {3, 50}, {4, 10}, {5, 10}, {6, 10}};
    const QPolygonF thinned = PolylineThinning::thin(corner, 0.1);
    // Both ends of the drop must stay. Without (3, 50), the line from (0, 50) to (4, 10) would
    // pass x = 3 at y = 20, which is 30 off.
    EXPECT_EQ(thinned, (QPolygonF{{0, 50}, {3, 50}, {4, 10}, {6, 10}}));
}

TEST(PolylineThinning, LeavesWhatItCannotThinAsItIs)
{
    // x steps back from 2 to 1, so the line is returned whole although all its points share one y.
    const QPolygonF backwards{{0, 1}, {2, 1}, {1, 1}, {3, 1}};
    EXPECT_EQ(PolylineThinning::thin(backwards, 0.1), backwards);
    const QPolygonF shortLine{{0, 1}, {2, 5}};
    EXPECT_EQ(PolylineThinning::thin(shortLine, 0.1), shortLine);
    const QPolygonF flat{{0, 1}, {1, 1}, {2, 1}};
    // With a tolerance of 0 even the middle point of a straight line is kept.
    EXPECT_EQ(PolylineThinning::thin(flat, 0.0), flat);
}

} // namespace
} // namespace korvell
