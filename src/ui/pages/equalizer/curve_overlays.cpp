#include "ui/pages/equalizer/curve_overlays.h"

#include "core/localization/app_localizations.h"
#include "core/measurement/curve_grid.h"
#include "core/measurement/measurement_resampler.h"
#include "core/measurement/target_curve.h"
#include "core/store/data_center.h"
#include "ui/pages/equalizer/plot_geometry.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/rta/live_rta.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvell {

namespace {

// Draws levels on the grid as hairlines (the rasteriser's fast path);
// unmeasured points break the line, levels beyond the axes are held on them.
void drawLevels(QPainter& painter, const PlotGeometry& plot, const std::vector<double>& levels, const QColor& colour,
                double width = 1.0)
{
    const std::vector<double>& grid = CurveGrid::frequencies();
    QPen pen(colour, width);
    pen.setCosmetic(true);
    painter.setPen(pen);
    QPolygonF run;
    run.reserve(static_cast<qsizetype>(levels.size()));
    for (std::size_t i = 0; i <= levels.size() && i <= grid.size(); ++i) {
        if (i < levels.size() && i < grid.size() && std::isfinite(levels[i])) {
            const double level = std::clamp(levels[i], PlotGeometry::kBottomGain, PlotGeometry::kTopGain);
            run.append(QPointF(plot.x(grid[i]), plot.y(level)));
            continue;
        }
        if (run.size() > 1)
            painter.drawPolyline(run);
        run.clear();
    }
}

QString legendText(CurveOverlays::Kind kind)
{
    switch (kind) {
    case CurveOverlays::Kind::Measured:
        return bilingual("measured", "测量");
    case CurveOverlays::Kind::Predicted:
        return bilingual("predicted", "预测");
    case CurveOverlays::Kind::Target:
        return bilingual("target", "目标");
    case CurveOverlays::Kind::Rta:
        return bilingual("RTA (dotted: peaks)", "实时分析（点线：峰值）");
    }
    return {};
}

} // namespace

CurveOverlays& CurveOverlays::instance()
{
    // Lives until the process ends, like the notifiers it listens to.
    static CurveOverlays* overlays = new CurveOverlays();
    return *overlays;
}

CurveOverlays::CurveOverlays()
{
    _libraryListener = MeasurementLibrary::instance().addListener([this] {
        _stale = true;
        _layer = QImage();
    });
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
    case Kind::Rta:
        return QColor(0xF0, 0x62, 0x92); // pink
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
    _layer = QImage();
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
    case Kind::Rta:
        return _rtaLevels(false);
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

const QImage& CurveOverlays::_stillLayer(const PlotGeometry& plot, qreal dpr)
{
    const QSizeF size(plot.width(), plot.height());
    const bool chinese = AppLocalizations::isChinese();
    if (!_layer.isNull() && _layerSize == size && _layer.devicePixelRatio() == dpr && _layerChinese == chinese)
        return _layer;
    _layerSize = size;
    _layerChinese = chinese;
    _layer = QImage((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    _layer.setDevicePixelRatio(dpr);
    _layer.fill(Qt::transparent);
    QPainter painter(&_layer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (shown(Kind::Target))
        drawLevels(painter, plot, _target, colour(Kind::Target));
    if (shown(Kind::Measured))
        drawLevels(painter, plot, _measured, colour(Kind::Measured));
    // The legend names the switched-on lines in their colours, top right.
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    double y = PlotGeometry::kTop - 24.0;
    for (const Kind kind : {Kind::Measured, Kind::Predicted, Kind::Target}) {
        if (!shown(kind))
            continue;
        painter.setPen(colour(kind));
        painter.drawText(QRectF(size.width() - PlotGeometry::kRight - 160.0, y, 156.0, 14.0),
                         Qt::AlignRight | Qt::AlignVCenter, legendText(kind));
        y += 13.0;
    }
    return _layer;
}

std::vector<double> CurveOverlays::_rtaLevels(bool peaks)
{
    const RtaReading& reading = LiveRta::instance().reading();
    if (reading.empty() || reading.centres.size() < 2)
        return {};
    _prepare();
    const std::vector<double>& grid = CurveGrid::frequencies();
    const Measurement bands{reading.centres, peaks ? reading.peaks : reading.levels, {}};
    SampledResponse sampled = MeasurementResampler::resample(bands, grid);
    // The levels (not the peaks) set the offset, so the peaks stay above them.
    const SampledResponse averaged =
        peaks ? MeasurementResampler::resample(Measurement{reading.centres, reading.levels, {}}, grid) : sampled;
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    const double offset =
        TargetCurve::levelOffset(_target, averaged, grid, library.levelLowHz(), library.levelHighHz()).value_or(0.0);
    for (double& level : sampled.levels)
        level -= offset;
    return sampled.levels;
}

void CurveOverlays::_paintRta(QPainter& painter, const PlotGeometry& plot)
{
    const std::vector<double> levels = _rtaLevels(false);
    if (levels.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Two pixels wide: the live line must read on the plot's grey at a glance.
    drawLevels(painter, plot, levels, colour(Kind::Rta), 2.0);
    // Held peaks: the same colour, dotted, so the live line stays in front.
    const std::vector<double> peaks = _rtaLevels(true);
    QColor dim = colour(Kind::Rta);
    dim.setAlpha(170);
    QPen pen(dim, 1.0, Qt::DotLine);
    pen.setCosmetic(true);
    const std::vector<double>& grid = CurveGrid::frequencies();
    painter.setPen(pen);
    QPolygonF run;
    for (std::size_t i = 0; i < peaks.size() && i < grid.size(); ++i) {
        if (std::isfinite(peaks[i]))
            run.append(QPointF(plot.x(grid[i]),
                               plot.y(std::clamp(peaks[i], PlotGeometry::kBottomGain, PlotGeometry::kTopGain))));
    }
    if (run.size() > 1)
        painter.drawPolyline(run);
    // Its legend below the still ones, drawn live as it comes and goes.
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(colour(Kind::Rta));
    const double y = PlotGeometry::kTop - 24.0 + 13.0 * kKindCount - 13.0;
    painter.drawText(QRectF(plot.width() - PlotGeometry::kRight - 260.0, y, 256.0, 14.0),
                     Qt::AlignRight | Qt::AlignVCenter, legendText(Kind::Rta));
    painter.restore();
}

void CurveOverlays::paint(QPainter& painter, const PlotGeometry& plot, std::span<const FreqGain> points)
{
    if (shown(Kind::Rta))
        _paintRta(painter, plot);
    if (std::none_of(_shown.begin(), _shown.begin() + 3, [](bool shown) { return shown; }))
        return;
    // Without a measurement there is nothing to compare the target with.
    _prepare();
    if (_measured.empty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.drawImage(QPointF(0, 0), _stillLayer(plot, dpr));
    if (shown(Kind::Predicted)) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        drawLevels(painter, plot, levels(Kind::Predicted, points), colour(Kind::Predicted));
    }
    painter.restore();
}

} // namespace korvell
