/*
 * Checks the outline built around a polyline in two ways. The first test fills it through QPainter
 * and compares each pixel's alpha with that pixel's distance to the line, so it depends on the
 * drawn result rather than on vertex positions. The second pins the vertex order on a flat line,
 * where the offsets can be read off directly.
 */
#include "ui/pages/equalizer/polyline_outline.h"

#include <QImage>
#include <QLineF>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvell {
namespace {

// Projects the point on each segment, with t clamped to 0..1 so that the nearest spot stays
// between its ends. Neighbouring points must differ, because the squared segment length is the
// divisor.
double distanceToPolyline(const QPolygonF& line, QPointF point)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i];
        const QPointF b = line[i + 1];
        const QPointF ab = b - a;
        const double t = std::clamp(QPointF::dotProduct(point - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
        const QPointF closest = a + ab * t;
        nearest = std::min(nearest, std::hypot(point.x() - closest.x(), point.y() - closest.y()));
    }
    return nearest;
}

// Filled, the outline draws the line two pixels wide whatever its direction:
// flat, rising steeply, falling, and over a peak.
TEST(PolylineOutline, FilledItDrawsTheLineTwoPixelsWideInEveryDirection)
{
    const QPolygonF line{{5, 40}, {40, 40.3}, {55, 10}, {70, 10.5}, {78, 38}, {110, 60}, {150, 61}};
    QImage image(160, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        // Winding fill keeps areas that the outline covers twice in the same direction filled,
        // where odd-even would leave holes.
        painter.drawPolygon(PolylineOutline::around(line, 1.0), Qt::WindingFill);
    }
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 8; x < 148; ++x) { // away from the flat ends
            const double distance = distanceToPolyline(line, QPointF(x + 0.5, y + 0.5));
            const int alpha = qAlpha(image.pixel(x, y));
            if (distance <= 0.4) {
                EXPECT_GE(alpha, 200) << x << "," << y;
                ++inside;
            } else if (distance >= 1.8) {
                // A pixel reaches at most 0.71 from its centre, so at 1.8 it stays clear of a band
                // that ends at 1.0.
                EXPECT_EQ(alpha, 0) << x << "," << y;
            }
        }
    // Guards against passing with hardly any pixel tested near the line.
    EXPECT_GT(inside, 100);
}

TEST(PolylineOutline, HasTwoPointsPerPointAndNothingBelowTwo)
{
    EXPECT_TRUE(PolylineOutline::around(QPolygonF{{1, 1}}, 1.0).isEmpty());
    const QPolygonF flat = PolylineOutline::around(QPolygonF{{0, 10}, {10, 10}, {20, 10}}, 1.0);
    ASSERT_EQ(flat.size(), 6);
    // Down one side, back along the other.
    EXPECT_EQ(flat[0], QPointF(0, 9));
    // Indices 2 and 3 are the two sides of the last point, as 0 and 5 are of the first.
    EXPECT_EQ(flat[2], QPointF(20, 9));
    EXPECT_EQ(flat[3], QPointF(20, 11));
    EXPECT_EQ(flat[5], QPointF(0, 11));
}

} // namespace
} // namespace korvell
