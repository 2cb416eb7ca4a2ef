#pragma once

#include <QPolygonF>

namespace korvell {

// The outline of a polyline drawn a given width: every point moved half the
// width to either side, across the line's direction at that point (the mean
// of its two segments'). Filled antialiased with the winding rule it draws a
// wide line in a few scanline spans: forty times less work than hairlines side
// by side, which the rasteriser draws a pixel at a time, or a wide pen, which
// it outlines with joins and caps first.
class PolylineOutline {
public:
    // Down the line on one side and back on the other; empty for fewer than two points.
    static QPolygonF around(const QPolygonF& line, qreal halfWidth);
};

} // namespace korvell
