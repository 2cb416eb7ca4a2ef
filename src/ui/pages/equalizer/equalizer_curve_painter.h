#pragma once

#include "core/curve/response_cache.h"
#include "core/store/limits.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QPainter;

namespace korvell {

class PlotGeometry;

// One band of the channel on the plot, as the Equalizer notifier reports it.
struct CurveBand {
    int band = 0;      // 0..35
    int frequency = 0; // Hz
    double q = 0.0;
    double gain = 0.0; // dB
};

// A band's marker as drawn by the last paint: where it sits and what it shows.
struct BandMarker {
    int band = 0;
    QPointF position;
    double gain = 0.0;
    int frequency = 0;
    double q = 0.0;
};

// The response on the curve's frequency grid, read in place.
using FrequencyGainPoints = std::span<const FreqGain>;

// Paints the response plot of one channel from values given to it: the grid,
// the response line, one numbered marker per band and, for the highlighted band,
// its values. A new painter is made whenever the band values or the hovered band
// change; the response points are read, not copied, so they must outlive it.
class EqualizerCurvePainter {
public:
    static constexpr int kGridLineCount = 28;
    static constexpr int kLabelCount = 18;
    static constexpr double kMarkerRadius = 6.0;
    // A pointer this close to a marker's centre hits it: more than the drawn
    // disc, so a marker is easy to take.
    static constexpr double kHitRadius = 10.0;
    // Text boxes are laid out at most this wide.
    static constexpr double kMaxTextWidth = 100.0;
    // The readout and the hovered values keep this far inside the plot's edges.
    static constexpr double kTextInset = 2.0;
    // The response line is thinned between fixed points this many samples
    // apart, so a change of some bands redraws the line near them only.
    static constexpr qsizetype kLineAnchorEvery = 32;

    static const std::array<int, kGridLineCount> gridFrequencies;
    static const std::array<std::pair<int, const char*>, kLabelCount> frequencyLabels;
    static const std::array<const char*, 5> gainLabels;

    // The markers of the most recent paint of any curve, in drawing order
    // (ascending frequency); hover and drag hit-test against them.
    static inline std::vector<BandMarker> bandMarkers;

    // bands in any order; they are drawn by ascending frequency.
    EqualizerCurvePainter(int highlightedBand, std::vector<CurveBand> bands, FrequencyGainPoints points);

    int highlightedBand() const { return _highlightedBand; }
    // The band last dragged, typed, clicked or nudged: ringed, and drawn on top
    // with the hovered one.
    void setSelectedBand(int band) { _selectedBand = band; }
    // While a band is dragged: its values with units, drawn beside the pointer.
    void setDragReadout(const QString& text, QPointF pointer)
    {
        _dragReadout = text;
        _readoutPointer = pointer;
    }
    const QString& dragReadout() const { return _dragReadout; }
    // "Band 20 · 1641 Hz · +8.5 dB · Q 7.0" (band is 0-based; the text counts from 1).
    static QString readoutText(int band, int frequency, double gain, double q);
    int selectedBand() const { return _selectedBand; }
    const std::vector<CurveBand>& bands() const { return _bands; }

    // The plot lies at offset in a page area of this height and paints that
    // background under its own, so it covers its area whole (nothing under it
    // needs painting). Without it the plot's fill is translucent.
    void setPageUnderlay(QPoint offset, int pageHeight) { _underlay = PageUnderlay{offset, pageHeight}; }

    // Paints the plot into an area of the given size and replaces bandMarkers.
    // With exposed, the part the paint may change (the painter is clipped to
    // it), the response line is built and drawn for that part only.
    void paint(QPainter& painter, QSizeF size, const QRect& exposed = QRect()) const;

    // Where a paint of that size draws the drag readout and the hovered band's
    // values (empty when it draws none); both lie inside the plot.
    QRectF readoutBox(QSizeF size) const;
    QRectF hoverBox(QSizeF size) const;

    // The marker of bandMarkers nearest to point within the hit radius, if
    // any; of markers equally near, the selected band's, then the hovered
    // band's, then the first drawn (lower frequency).
    static std::optional<BandMarker> markerAt(QPointF point, int selectedBand = -1, int hoveredBand = -1);

    // The values shown over a hovered marker, with units: "-3.25 dB · 1000 Hz · Q 1.4".
    static QString hoverText(const BandMarker& marker);
    // Shortest decimal that reads back exactly, always with a decimal point (0.0, -3.25, 1.4).
    static QString shortestDecimal(double value);

private:
    // How far box must move to lie inside a plot of that size, kTextInset from its edges.
    static QPointF insideShift(const QRectF& box, QSizeF size);
    // The first and last sample of the response a paint of exposed draws:
    // from the fixed point of the thinning before the exposed part to the one
    // after it, so the line there is drawn as in a paint of the whole; every
    // sample when exposed is empty.
    std::pair<qsizetype, qsizetype> _exposedSamples(const PlotGeometry& plot, const QRect& exposed) const;
    // The response line two pixels wide; losses below the bottom of the axis
    // are held on it.
    void _paintResponse(QPainter& painter, const PlotGeometry& plot, const QRect& exposed, qreal dpr) const;
    // Every band's marker where the plot puts it, by ascending frequency.
    std::vector<BandMarker> _markers(const PlotGeometry& plot) const;
    // The solid frequency axis, over the response held on it.
    void _paintFrequencyAxis(QPainter& painter, QSizeF size) const;
    // The markers, the hovered and then the selected one (ringed) on top.
    void _paintMarkers(QPainter& painter, const std::vector<BandMarker>& markers, qreal dpr) const;
    // The dragged band's readout beside the pointer, while there is one.
    void _paintDragReadout(QPainter& painter, QSizeF size) const;
    // The hovered band's short values above its marker, when shown.
    void _paintHoverValues(QPainter& painter, const PlotGeometry& plot) const;
    // The fill, grid and axis labels of a plot of this size, drawn once per size.
    const QImage& _backdrop(QSizeF size, qreal dpr) const;
    // A band's marker: the filled circle with its number.
    const QImage& _markerSprite(int band, qreal dpr) const;
    void _drawCentred(QPainter& painter, const QString& text, QPointF centre, const QFont& font) const;
    static QRectF _centredBox(const QString& text, QPointF centre, const QFont& font);
    // The hovered band's marker when its values are shown over it.
    std::optional<BandMarker> _shownHover(const PlotGeometry& plot) const;

    struct PageUnderlay {
        QPoint offset;
        int pageHeight = 0;
        bool operator==(const PageUnderlay&) const = default;
    };
    std::optional<PageUnderlay> _underlay;
    int _highlightedBand;
    int _selectedBand = -1;
    QString _dragReadout;
    QPointF _readoutPointer;
    std::vector<CurveBand> _bands;
    FrequencyGainPoints _points;
    QFont _labelFont;
    QFont _markerFont;
};

} // namespace korvell
