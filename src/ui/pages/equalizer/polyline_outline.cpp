#include "ui/pages/equalizer/polyline_outline.h"

#include <algorithm>
#include <cmath>

namespace korvell {

QPolygonF PolylineOutline::around(const QPolygonF& line, qreal halfWidth)
{
    const qsizetype count = line.size();
    if (count < 2)
        return {};
    QPolygonF outline(2 * count);
    for (qsizetype i = 0; i < count; ++i) {
        // The direction from the point before to the point after: the mean of
        // the two segments', and the segment's own at either end.
        const QPointF along = line[std::min(count - 1, i + 1)] - line[std::max<qsizetype>(0, i - 1)];
        const qreal length = std::hypot(along.x(), along.y());
        const QPointF across =
            length > 0 ? QPointF(-along.y(), along.x()) * (halfWidth / length) : QPointF(0, halfWidth);
        outline[i] = line[i] - across;
        outline[2 * count - 1 - i] = line[i] + across;
    }
    return outline;
}

} // namespace korvell
