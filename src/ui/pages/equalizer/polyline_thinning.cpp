#include "ui/pages/equalizer/polyline_thinning.h"

#include <algorithm>
#include <limits>

namespace korvell {

QPolygonF PolylineThinning::thin(const QPolygonF& points, qreal tolerance, qsizetype anchorEvery)
{
    const qsizetype count = points.size();
    if (count < 3 || !(tolerance > 0))
        return points;
    for (qsizetype i = 1; i < count; ++i)
        if (!(points[i].x() > points[i - 1].x()))
            return points;

    // From each kept point (the anchor), the slopes of the lines that stay
    // within the tolerance of every point passed since form a narrowing range;
    // when the next point falls outside it, the point before becomes the anchor.
    QPolygonF kept;
    kept.reserve(count);
    QPointF anchor = points[0];
    kept.append(anchor);
    constexpr qreal kAny = std::numeric_limits<qreal>::infinity();
    qreal lowest = -kAny;
    qreal highest = kAny;
    QPointF last = anchor;
    for (qsizetype i = 1; i < count; ++i) {
        const QPointF point = points[i];
        qreal run = point.x() - anchor.x();
        const qreal slope = (point.y() - anchor.y()) / run;
        if (slope < lowest || slope > highest) {
            anchor = last;
            kept.append(anchor);
            run = point.x() - anchor.x();
            lowest = -kAny;
            highest = kAny;
        }
        lowest = std::max(lowest, (point.y() - tolerance - anchor.y()) / run);
        highest = std::min(highest, (point.y() + tolerance - anchor.y()) / run);
        last = point;
        if (anchorEvery > 0 && i % anchorEvery == 0 && i + 1 < count) {
            anchor = point;
            kept.append(anchor);
            lowest = -kAny;
            highest = kAny;
        }
    }
    kept.append(last);
    return kept;
}

} // namespace korvell
