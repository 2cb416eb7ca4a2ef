#include "ui/pages/equalizer/curve_overlays.h"

#include "core/localization/app_localizations.h"
#include "core/measurement/curve_grid.h"
#include "core/measurement/measurement_resampler.h"
#include "core/measurement/target_curve.h"
#include "core/models/selection.h"
#include "core/session/parameter_view.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/equalizer/plot_geometry.h"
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
        return bilingual("measured", "实测");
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
        _rtaLayer = QImage();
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
    const int output = Selection::instance().output();
    if (!_stale && output == _output)
        return;
    _stale = false;
    _output = output;
    _layer = QImage();
    _rtaLayer = QImage();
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
    // After a fit the target is drawn where the fit put it, so the prediction
    // lies on it where the fit succeeded. The fit's level counts from the
    // target as the installer placed it: moved to the measurement's level
    // when aligned (as the measurement is here), its own dB otherwise.
    if (entry->fitLevelDb) {
        const double shift = *entry->fitLevelDb - (library.levelAligned() ? 0.0 : offset);
        for (double& level : _target)
            level += shift;
    }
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
    const double volume = ParameterView::workingMode().volumes[static_cast<std::size_t>(_output)] / 100.0;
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

double CurveOverlays::_rtaOffset(const RtaReading& reading)
{
    // The levels (not the peaks) set the offset, so the peaks stay above them.
    const SampledResponse averaged =
        MeasurementResampler::resample(Measurement{reading.centres, reading.levels, {}}, CurveGrid::frequencies());
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    return TargetCurve::levelOffset(_target, averaged, CurveGrid::frequencies(), library.levelLowHz(),
                                    library.levelHighHz())
        .value_or(0.0);
}

std::vector<double> CurveOverlays::_rtaLevels(bool peaks)
{
    const RtaReading& reading = LiveRta::instance().reading();
    if (reading.empty() || reading.centres.size() < 2)
        return {};
    _prepare();
    const Measurement bands{reading.centres, peaks ? reading.peaks : reading.levels, {}};
    SampledResponse sampled = MeasurementResampler::resample(bands, CurveGrid::frequencies());
    const double offset = _rtaOffset(reading);
    for (double& level : sampled.levels)
        level -= offset;
    return sampled.levels;
}

void CurveOverlays::_paintRta(QPainter& painter, const PlotGeometry& plot)
{
    const RtaReading& reading = LiveRta::instance().reading();
    if (reading.empty() || reading.centres.size() < 2)
        return;
    _prepare(); // may drop the layer: the target it is levelled to changed
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSizeF size(plot.width(), plot.height());
    const bool chinese = AppLocalizations::isChinese();
    const unsigned long long serial = LiveRta::instance().serial();
    if (_rtaLayer.isNull() || _rtaSerial != serial || _rtaSize != size || _rtaLayer.devicePixelRatio() != dpr ||
        _rtaChinese != chinese) {
        // The image is reused while its size stays: a new one per reading
        // costs more (memory mapped and touched afresh) than the drawing.
        if (_rtaLayer.isNull() || _rtaSize != size || _rtaLayer.devicePixelRatio() != dpr) {
            _rtaLayer = QImage((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            _rtaLayer.setDevicePixelRatio(dpr);
        }
        _rtaSerial = serial;
        _rtaSize = size;
        _rtaChinese = chinese;
        _rtaLayer.fill(Qt::transparent);
        QPainter layer(&_rtaLayer);
        _rtaBounds = _drawRta(layer, plot, reading);
    }
    // Only the part with lines on it is blended, not the whole plot.
    painter.drawImage(_rtaBounds, _rtaLayer,
                      QRectF(_rtaBounds.topLeft() * dpr, _rtaBounds.size() * dpr));
}

QRectF CurveOverlays::_drawRta(QPainter& painter, const PlotGeometry& plot, const RtaReading& reading)
{
    // Straight lines between the band centres over the log-frequency axis:
    // the same line as on the curve grid, with 31 to 240 points instead of
    // 1024 for the stroker.
    const double offset = _rtaOffset(reading);
    const auto line = [&](const std::vector<double>& levels) {
        QPolygonF run;
        for (std::size_t i = 0; i < levels.size() && i < reading.centres.size(); ++i) {
            const double f = reading.centres[i];
            if (!std::isfinite(levels[i]) || f < CurveGrid::frequencies().front() || f > CurveGrid::frequencies().back())
                continue;
            const double level = std::clamp(levels[i] - offset, PlotGeometry::kBottomGain, PlotGeometry::kTopGain);
            run.append(QPointF(plot.x(f), plot.y(level)));
        }
        return run;
    };
    const QPolygonF levels = line(reading.levels);
    const QPolygonF peaks = line(reading.peaks);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Two pixels wide, so the live line reads on the plot's grey at a glance:
    // two hairlines a pixel apart. The line is jagged, and its filled outline
    // folds over itself at every turn, several times the work of the hairlines.
    QPen pen(colour(Kind::Rta), 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    if (levels.size() > 1) {
        painter.drawPolyline(levels.translated(0.0, -0.5));
        painter.drawPolyline(levels.translated(0.0, 0.5));
    }
    // Held peaks: the same colour, dotted, so the live line stays in front.
    QColor dim = colour(Kind::Rta);
    dim.setAlpha(170);
    QPen dotted(dim, 1.0, Qt::DotLine);
    dotted.setCosmetic(true);
    painter.setPen(dotted);
    if (peaks.size() > 1)
        painter.drawPolyline(peaks);
    // Its legend in the top margin, left of the still lines' column: below
    // them it would sit on the plot and its band markers.
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(colour(Kind::Rta));
    const QRectF legend(plot.width() - PlotGeometry::kRight - 160.0 - 8.0 - 256.0, PlotGeometry::kTop - 24.0, 256.0,
                        14.0);
    painter.drawText(legend, Qt::AlignRight | Qt::AlignVCenter, legendText(Kind::Rta));
    const QRectF drawn = levels.boundingRect().united(peaks.boundingRect()).united(legend).adjusted(-3, -3, 3, 3);
    return drawn.intersected(QRectF(0, 0, plot.width(), plot.height())).toAlignedRect();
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
