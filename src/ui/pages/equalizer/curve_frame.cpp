/*
 * Works out the smallest part of the response plot a repaint must cover when a drag changes it.
 * The constructor turns a painter's state into pixel positions and boxes, and repaintTo compares
 * such a frame with the one on screen. Boxes and markers add rectangles where they were and where
 * they are now, while the line adds one full-height strip. The shown frame is then updated only as
 * far as the returned region redraws it, so it keeps matching the screen.
 */
#include "ui/pages/equalizer/curve_frame.h"

#include "ui/pages/equalizer/plot_geometry.h"

#include <algorithm>
#include <cmath>

namespace korvell {

namespace {
// A marker's sprite with the selection ring and its antialiasing.
constexpr double kMarkerReach = EqualizerCurvePainter::kMarkerRadius + 5.0;
// The response line's two pixels and their antialiasing on either side.
constexpr int kLineReach = 3;
} // namespace

CurveFrame::CurveFrame(const EqualizerCurvePainter& painter, FrequencyGainPoints points, QSizeF size) : _size(size)
{
    const PlotGeometry plot(size);
    _line.reserve(points.size());
    // Gains below the plot's bottom are held on it, so a sample moving further down there gives
    // the same point and causes no repaint.
    for (const FreqGain& point : points)
        _line.emplace_back(plot.x(point.frequency), plot.y(std::max(point.gain, PlotGeometry::kBottomGain)));
    _markers.reserve(painter.bands().size());
    for (const CurveBand& band : painter.bands())
        _markers.push_back({band.band, QPointF(plot.x(band.frequency), plot.y(band.gain)),
                            band.band == painter.selectedBand(), band.band == painter.highlightedBand()});
    // repaintTo compares markers by index, so both frames need the same order whatever order the
    // painter lists its bands in.
    std::sort(_markers.begin(), _markers.end(), [](const Marker& a, const Marker& b) { return a.band < b.band; });
    _readout = painter.readoutBox(size);
    _hover = painter.hoverBox(size);
}

QRegion CurveFrame::repaintTo(CurveFrame& shown, const CurveFrame& frame)
{
    const QRect whole(QPoint(0, 0), frame._size.toSize());
    // With a different size or count, indices no longer pair up, so everything is repainted and
    // taken over.
    if (frame._size != shown._size || frame._line.size() != shown._line.size()
        || frame._markers.size() != shown._markers.size()) {
        shown = frame;
        return whole;
    }
    // An alias, not a copy: shown must stay unwritten until every comparison with it is done.
    const CurveFrame& before = shown;
    const std::vector<QPointF>& line = frame._line;
    const std::vector<Marker>& markers = frame._markers;
    const QRectF& readout = frame._readout;
    const QRectF& hover = frame._hover;

    QRegion changed;
    const auto box = [](const QRectF& area) { return area.toAlignedRect().adjusted(-2, -2, 2, 2); };
    if (readout != before._readout) {
        changed += box(readout);
        changed += box(before._readout);
    }
    if (hover != before._hover) {
        changed += box(hover);
        changed += box(before._hover);
    }
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (markers[i] == before._markers[i])
            continue;
        for (const QPointF centre : {markers[i].position, before._markers[i].position})
            changed += QRectF(centre - QPointF(kMarkerReach, kMarkerReach), QSizeF(2 * kMarkerReach, 2 * kMarkerReach))
                           .toAlignedRect();
    }

    // The line is thinned between fixed samples: it is drawn differently only
    // between the fixed samples around the samples that moved.
    const auto count = static_cast<qsizetype>(line.size());
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF now = line[static_cast<std::size_t>(i)];
        const QPointF then = before._line[static_cast<std::size_t>(i)];
        // Measured against what is on screen, not the previous frame: a sample drifting 0.004
        // pixels a frame passes 0.01 on the third.
        if (now.x() != then.x() || std::abs(now.y() - then.y()) > kLineTolerance) {
            if (first == -1)
                first = i;
            last = i;
        }
    }
    if (first != -1) {
        constexpr qsizetype every = EqualizerCurvePainter::kLineAnchorEvery;
        // Stepping one sample outwards before rounding covers both sides of a moved fixed sample.
        // If every were 8, samples 16 to 18 moving would give 8 to 24.
        const qsizetype from = std::max<qsizetype>(0, (first - 1) / every * every);
        const qsizetype to = std::min<qsizetype>(count - 1, ((last + 1) + every - 1) / every * every);
        const double left = std::min(line[static_cast<std::size_t>(from)].x(),
                                     before._line[static_cast<std::size_t>(from)].x());
        const double right = std::max(line[static_cast<std::size_t>(to)].x(),
                                      before._line[static_cast<std::size_t>(to)].x());
        const int x0 = static_cast<int>(std::floor(left)) - kLineReach;
        const int x1 = static_cast<int>(std::ceil(right)) + kLineReach;
        changed += QRect(x0, 0, x1 - x0, whole.height());
        // Only the repainted samples are taken over; copying the rest would forget their small
        // unpainted shifts.
        std::copy(line.begin() + from, line.begin() + to + 1, shown._line.begin() + from);
    }
    shown._markers = markers;
    shown._readout = readout;
    shown._hover = hover;
    return changed.intersected(whole);
}

} // namespace korvell
