#pragma once

#include "core/curve/response_cache.h"
#include "core/util/listener_handle.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <span>
#include <vector>

class QPainter;

namespace korvell {

class PlotGeometry;
struct RtaReading;

// The measurement overlays of the EQ curve for the output the page edits: its
// measured response, the prediction (the measurement through the output's
// bands, crossovers and volume) and the target, each switchable. Levels are
// shown relative to the target: the measurement is moved so that its mean over
// the level range meets the target's, the target stays where its own dB put
// it or, after a fit was applied, where the fit put it. The measured and target curves are made again only when the measurement
// library or the output changes; the prediction is one addition per point of
// the curve's own response, so it follows a drag at the cost of drawing it:
// the measured and target lines and the legend are drawn once into a layer
// that is reused until they change.
class CurveOverlays {
public:
    enum class Kind { Measured, Predicted, Target, Rta };
    static constexpr int kKindCount = 4;

    static CurveOverlays& instance();

    bool shown(Kind kind) const { return _shown[static_cast<std::size_t>(kind)]; }
    void setShown(Kind kind, bool shown)
    {
        _shown[static_cast<std::size_t>(kind)] = shown;
        _layer = QImage();
        _rtaLayer = QImage();
    }
    static QColor colour(Kind kind);

    // The curves as the next paint draws them, in dB on the curve grid (NaN
    // where unknown); points is the EQ curve's response on the same grid.
    std::vector<double> levels(Kind kind, std::span<const FreqGain> points);

    // Draws the switched-on overlays of the selected output when it has
    // a measurement, and the live RTA reading while the analyser runs; the
    // painter is left as it was found.
    void paint(QPainter& painter, const PlotGeometry& plot, std::span<const FreqGain> points);

private:
    CurveOverlays();
    void _prepare();
    // The measured and target lines and the legend at this plot size.
    const QImage& _stillLayer(const PlotGeometry& plot, qreal dpr);
    // The RTA's averaged levels (or held peaks) on the curve grid, moved like
    // the measurement to the target's level; empty while it shows nothing.
    std::vector<double> _rtaLevels(bool peaks);
    // The RTA drawn once per reading and reused by the paints between (a drag
    // paints far more often than readings come).
    void _paintRta(QPainter& painter, const PlotGeometry& plot);
    // Draws the reading and returns the part of the plot it covers.
    QRectF _drawRta(QPainter& painter, const PlotGeometry& plot, const RtaReading& reading);
    // How far the RTA is moved to sit on the target, like the measurement.
    double _rtaOffset(const RtaReading& reading);

    std::array<bool, kKindCount> _shown{true, true, true, true};
    int _output = -1;
    bool _stale = true;
    std::vector<double> _measured; // moved to the target's level
    std::vector<double> _target;
    QImage _layer; // null when it must be drawn again
    QSizeF _layerSize;
    bool _layerChinese = false; // the legend's language
    QImage _rtaLayer; // null when it must be drawn again
    QRectF _rtaBounds; // the part of the layer with lines on it
    unsigned long long _rtaSerial = 0;
    QSizeF _rtaSize;
    bool _rtaChinese = false;
    ListenerHandle _libraryListener;
};

} // namespace korvell
