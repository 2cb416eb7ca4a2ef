#pragma once

#include <QPolygonF>

namespace korvell {

// Drops the points of a polyline that a straight run between its neighbours
// already passes within a tolerance of, so a response of a thousand points
// that is flat or gently curved over most of the plot is drawn as a few
// hundred segments: an antialiased line costs the rasteriser per segment.
class PolylineThinning {
public:
    // Keeps the first and the last point, and every point the result must pass
    // within `tolerance` (vertically) of. A polyline whose x does not strictly
    // rise is returned as it is. With anchorEvery > 0 every point whose index
    // is a multiple of it is kept too: the line between two such points then
    // depends on the points between them only, so a change of some points
    // changes the drawn line between the fixed points around them, nowhere else.
    static QPolygonF thin(const QPolygonF& points, qreal tolerance, qsizetype anchorEvery = 0);
};

} // namespace korvell
