#pragma once

#include <QSizeF>

class QPainter;

namespace korvell {

// The upward arrow of ArrowCheckButton: a filled triangle at the top centre of
// the area and a line from its base down to the bottom edge, in mid grey.
class ArrowPainter {
public:
    void paint(QPainter& painter, const QSizeF& size) const;
};

} // namespace korvell
