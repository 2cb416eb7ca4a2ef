/*
 * Draws the curves of outputs other than the selected one beneath the edited curve. paint takes
 * the selected output from Selection, lays down the image from _othersLayer and strokes the pair's
 * curve over it. Both get their levels through levelsOf, which asks ResponseCache again only when
 * the integers from keyOf differ from those stored with the last result. The layer keeps its own
 * copy of the keys, because levelsOf can refresh a curve while the layer still shows the old one.
 */
#include "ui/pages/equalizer/output_curve_overlays.h"

#include "core/curve/response_cache.h"
#include "core/models/device.h"
#include "core/models/selection.h"
#include "core/session/parameter_view.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/equalizer/plot_geometry.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace korvell {

namespace {

// The response as the edited curve draws it: losses below the axis held on it.
QPolygonF polyline(const PlotGeometry& plot, const std::vector<double>& levels)
{
    const ComplexVector& frequencies = ResponseCache::frequencies();
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(levels.size()));
    // Stops at the shorter of the two lists. A level of -45 dB is drawn at -30, on the bottom
    // axis, instead of running out of the plot.
    for (std::size_t i = 0; i < levels.size() && i < frequencies.size(); ++i)
        line.append(QPointF(plot.x(frequencies[i].real()), plot.y(std::max(levels[i], PlotGeometry::kBottomGain))));
    return line;
}

} // namespace

OutputCurveOverlays& OutputCurveOverlays::instance()
{
    static OutputCurveOverlays overlays;
    return overlays;
}

QColor OutputCurveOverlays::pairColour() { return QColor(0xB3, 0x9D, 0xDB); } // violet

QColor OutputCurveOverlays::othersColour() { return QColor(0xB0, 0xBE, 0xC5, 120); } // a dim blue-grey

QString OutputCurveOverlays::pairLegend(int output)
{
    return bilingual("pair: %1", "配对：%1").arg(QString::fromStdString(Device::instance().outputName(output)));
}

std::vector<int> OutputCurveOverlays::keyOf(int output)
{
    std::vector<int> key;
    key.reserve(kBandCount * 3 + 4);
    for (const EqualizerModel& band : ParameterView::workingMode().equalizers[static_cast<std::size_t>(output)]) {
        key.push_back(band.gain);
        key.push_back(band.frequency);
        key.push_back(band.qValue);
    }
    const CrossOverModel& crossOver = ParameterView::workingMode().crossOvers[static_cast<std::size_t>(output)];
    key.insert(key.end(), {crossOver.highFrequency, crossOver.highSlope, crossOver.lowFrequency, crossOver.lowSlope});
    return key;
}

const std::vector<double>& OutputCurveOverlays::levelsOf(int output)
{
    Curve& curve = _curves[static_cast<std::size_t>(output)];
    std::vector<int> key = keyOf(output);
    // The returned reference points into _curves, so a later call for the same output can change
    // what it shows.
    if (key != curve.key || curve.levels.empty()) {
        curve.levels = ResponseCache::responseOf(output);
        curve.key = std::move(key);
    }
    return curve.levels;
}

const QImage& OutputCurveOverlays::_othersLayer(const PlotGeometry& plot, qreal dpr, int current)
{
    const QSizeF size(plot.width(), plot.height());
    const int pair = pairOf(current);
    // The selected output and its pair are not in the layer, so their keys are left out of the
    // test and a linked drag does not force a redraw. The cheap checks come first, and the first
    // mismatch ends the loop.
    bool valid = !_layer.isNull() && _layerSize == size && _layer.devicePixelRatio() == dpr && _layerCurrent == current;
    for (int output = 0; valid && output < kOutputCount; ++output)
        if (output != current && output != pair)
            valid = _layerKeys[static_cast<std::size_t>(output)] == keyOf(output);
    if (valid)
        return _layer;

    _layerSize = size;
    _layerCurrent = current;
    // A 400 x 300 plot at a ratio of 1.5 gets 600 x 450 pixels, while the painter still works in
    // plot units. A new QImage holds undefined pixels, hence the fill.
    _layer = QImage((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    _layer.setDevicePixelRatio(dpr);
    _layer.fill(Qt::transparent);
    QPainter painter(&_layer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(othersColour(), 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (int output = 0; output < kOutputCount; ++output) {
        if (output == current || output == pair)
            continue;
        painter.drawPolyline(polyline(plot, levelsOf(output)));
        // Must follow levelsOf, which has just brought this key up to date with the levels drawn.
        _layerKeys[static_cast<std::size_t>(output)] = _curves[static_cast<std::size_t>(output)].key;
    }
    return _layer;
}

void OutputCurveOverlays::paint(QPainter& painter, const PlotGeometry& plot)
{
    if (!_pairShown && !_othersShown)
        return;
    const int current = Selection::instance().output();
    // keyOf and levelsOf index their arrays unchecked, so an output out of range has to stop here.
    if (current < 0 || current >= kOutputCount)
        return;
    const int pair = pairOf(current);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    if (_othersShown)
        painter.drawImage(QPointF(0, 0), _othersLayer(plot, dpr, current));
    // The pair is drawn live: a linked drag moves it with every movement.
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The layer leaves the pair out, so with only the others switched on it is drawn here in their
    // dim colour and without a legend.
    QPen pen(_pairShown ? pairColour() : othersColour(), 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawPolyline(polyline(plot, levelsOf(pair)));
    if (_pairShown) {
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.drawText(QRectF(PlotGeometry::kLeft + 6.0, 2.0, 220.0, 14.0), Qt::AlignLeft | Qt::AlignVCenter,
                         pairLegend(pair));
    }
    painter.restore();
}

} // namespace korvell
