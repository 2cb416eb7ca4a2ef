#pragma once

#include "ui/pages/equalizer/equalizer_curve_painter.h"

#include <QRegion>
#include <QSizeF>

#include <vector>

namespace korvell {

// What a paint of the response plot shows of the things a drag changes: the
// response line, the markers with their selection and hover, the drag readout
// and the hovered band's values. Two frames give the part of the plot a
// repaint must cover to go from one to the other.
class CurveFrame {
public:
    // No frame: differs from any frame everywhere.
    CurveFrame() = default;
    CurveFrame(const EqualizerCurvePainter& painter, FrequencyGainPoints points, QSizeF size);

    // The part of the plot to repaint so that the screen, which shows shown,
    // shows frame; shown becomes what the screen then shows. Samples of the
    // line that moved less than kLineTolerance pixels may keep the place they
    // are shown at, so far-off effects of a band do not repaint the whole line
    // and never add up unseen.
    static QRegion repaintTo(CurveFrame& shown, const CurveFrame& frame);

    static constexpr double kLineTolerance = 0.01;

private:
    struct Marker {
        int band = 0;
        QPointF position;
        bool selected = false;
        bool highlighted = false;
        bool operator==(const Marker&) const = default;
    };

    QSizeF _size;
    std::vector<QPointF> _line; // the response at every sample, as painted
    std::vector<Marker> _markers; // by band
    QRectF _readout;
    QRectF _hover;
};

} // namespace korvell
