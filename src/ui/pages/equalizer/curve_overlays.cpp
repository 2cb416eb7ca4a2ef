#include "ui/pages/equalizer/curve_overlays.h"

#include "core/measurement/curve_grid.h"
#include "core/measurement/target_curve.h"
#include "core/store/data_center.h"
#include "ui/pages/equalizer/plot_geometry.h"
#include "ui/pages/measurement/measurement_library.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvell {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

CurveOverlays& CurveOverlays::instance()
{
    // Lives until the process ends, like the notifiers it listens to.
    static CurveOverlays* overlays = new CurveOverlays();
    return *overlays;
}

CurveOverlays::CurveOverlays()
{
    _libraryListener = MeasurementLibrary::instance().addListener([this] { _stale = true; });
}

QColor CurveOverlays::colour(Kind kind)
{
    switch (kind) {
    case Kind::Measured:
        return QColor(0x4F, 0xC3, 0xF7); // light blue
    case Kind::Predicted:
        return QColor(0x81, 0xC7, 0x84); // green
    case Kind::Target:
        return QColor(0xFF, 0xD5, 0x4F); // amber
    }
    return Qt::white;
}

void CurveOverlays::_prepare()
{
    const int output = DataCenter::currentChannel;
    if (!_stale && output == _output)
        return;
    _stale = false;
    _output = output;
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    const std::vector<double>& grid = CurveGrid::frequencies();
    _target = library.target().levels(grid);
    _measured.clear();
    const MeasurementLibrary::Entry* entry = library.entry(output);
    if (!entry)
        return;
    const double offset =
        TargetCurve::levelOffset(_target, entry->sampled, grid, library.levelLowHz(), library.levelHighHz()).value_or(0.0);
    _measured = entry->sampled.levels;
    for (double& level : _measured)
        level -= offset;
}

std::vector<double> CurveOverlays::levels(Kind kind, std::span<const FreqGain> points)
{
    _prepare();
    switch (kind) {
    case Kind::Measured:
        return _measured;
    case Kind::Target:
        return _target;
    case Kind::Predicted:
        break;
    }
    if (_measured.empty() || points.size() != _measured.size())
        return {};
    const double volume = DataCenter::activeMode.volumes[static_cast<std::size_t>(_output)] / 100.0;
    std::vector<double> predicted(_measured.size());
    for (std::size_t i = 0; i < predicted.size(); ++i)
        predicted[i] = _measured[i] + points[i].gain + volume;
    return predicted;
}

void CurveOverlays::paint(QPainter& painter, const PlotGeometry& plot, std::span<const FreqGain> points)
{
    if (std::none_of(_shown.begin(), _shown.end(), [](bool shown) { return shown; }))
        return;
    // Without a measurement there is nothing to compare the target with.
    _prepare();
    if (_measured.empty())
        return;
    const std::vector<double>& grid = CurveGrid::frequencies();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Kind kind : {Kind::Target, Kind::Measured, Kind::Predicted}) {
        if (!shown(kind))
            continue;
        const std::vector<double> curve = levels(kind, points);
        QPen pen(colour(kind), 1.0);
        pen.setCosmetic(true); // hairlines: the rasteriser's fast path during a drag
        painter.setPen(pen);
        // Unmeasured points break the line; levels beyond the axes are held on them.
        QPolygonF run;
        run.reserve(static_cast<qsizetype>(curve.size()));
        for (std::size_t i = 0; i <= curve.size() && i <= grid.size(); ++i) {
            const bool known = i < curve.size() && i < grid.size() && std::isfinite(curve[i]);
            if (known) {
                const double level = std::clamp(curve[i], PlotGeometry::kBottomGain, PlotGeometry::kTopGain);
                run.append(QPointF(plot.x(grid[i]), plot.y(level)));
                continue;
            }
            if (run.size() > 1)
                painter.drawPolyline(run);
            run.clear();
        }
    }
    painter.restore();
}

} // namespace korvell
