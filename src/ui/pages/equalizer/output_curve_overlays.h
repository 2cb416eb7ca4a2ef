#pragma once

#include "core/store/limits.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <array>
#include <vector>

class QPainter;

namespace korvell {

class PlotGeometry;

// The EQ curves of other outputs drawn under the edited one, each switchable,
// the choice kept while the program runs: the pair's other output (the L/R
// twin that LINKED edits together with it) in violet, and every other output
// dimmed. Each output's curve is computed from the store again only when its
// bands or crossovers changed. The dimmed curves are drawn once into a layer
// that is reused until one of them, the plot size or the edited output
// changes; the pair's curve is drawn live, as a linked drag changes it on
// every movement.
class OutputCurveOverlays {
public:
    static OutputCurveOverlays& instance();

    bool pairShown() const { return _pairShown; }
    void setPairShown(bool shown) { _pairShown = shown; }
    bool othersShown() const { return _othersShown; }
    void setOthersShown(bool shown) { _othersShown = shown; }

    // The other output of the pair 0/1, 2/3 … 14/15.
    static int pairOf(int output) { return output ^ 1; }
    static QColor pairColour();
    static QColor othersColour();
    // "pair: " and the output's name, the legend of the pair's curve.
    static QString pairLegend(int output);

    // The curve of output in dB on the curve's grid, as the next paint draws it.
    const std::vector<double>& levelsOf(int output);

    // Draws the switched-on curves for the selected output; the painter
    // is left as it was found.
    void paint(QPainter& painter, const PlotGeometry& plot);

private:
    OutputCurveOverlays() = default;

    struct Curve {
        std::vector<int> key; // the values it was computed from
        std::vector<double> levels;
    };
    static std::vector<int> keyOf(int output);
    const QImage& _othersLayer(const PlotGeometry& plot, qreal dpr, int current);

    bool _pairShown = false;
    bool _othersShown = false;
    std::array<Curve, kOutputCount> _curves;
    QImage _layer;
    QSizeF _layerSize;
    int _layerCurrent = -1;
    std::array<std::vector<int>, kOutputCount> _layerKeys;
};

} // namespace korvell
