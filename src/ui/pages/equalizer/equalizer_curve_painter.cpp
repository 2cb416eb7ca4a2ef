#include "ui/pages/equalizer/equalizer_curve_painter.h"

#include "ui/home/page_area.h"
#include "ui/pages/equalizer/curve_overlays.h"
#include "ui/pages/equalizer/output_curve_overlays.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/equalizer/plot_geometry.h"
#include "ui/pages/equalizer/polyline_outline.h"
#include "ui/pages/equalizer/polyline_thinning.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvell {

namespace {

QColor plotBackground() { return QColor(0, 0, 0, 97); }
QColor gridColour() { return QColor(255, 255, 255, 97); }
QColor responseColour() { return QColor(0xFF, 0x7F, 0x50); }
QColor markerColour() { return QColor(0x60, 0x7D, 0x8B); }
QColor selectedColour() { return QColor::fromRgba(0xFFEFAA18); } // the accent amber

QFont plotFont(int pixelSize)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

const std::array<int, EqualizerCurvePainter::kGridLineCount> EqualizerCurvePainter::gridFrequencies = {
    20,   30,   40,   50,   60,   70,   80,   90,   100,  200,  300,  400,  500,   600,
    700,  800,  900,  1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};

const std::array<std::pair<int, const char*>, EqualizerCurvePainter::kLabelCount>
    EqualizerCurvePainter::frequencyLabels = {{{20, "20"},
                                               {30, "30"},
                                               {40, "40"},
                                               {50, "50"},
                                               {70, "70"},
                                               {100, "100"},
                                               {200, "200"},
                                               {300, "300"},
                                               {500, "500"},
                                               {700, "700"},
                                               {1000, "1K"},
                                               {2000, "2K"},
                                               {3000, "3K"},
                                               {4000, "4K"},
                                               {5000, "5K"},
                                               {7000, "7K"},
                                               {10000, "10K"},
                                               {20000, "20K"}}};

const std::array<const char*, 5> EqualizerCurvePainter::gainLabels = {"10", "0", "-10", "-20", "-30"};

EqualizerCurvePainter::EqualizerCurvePainter(int highlightedBand, std::vector<CurveBand> bands,
                                             FrequencyGainPoints points)
    : _highlightedBand(highlightedBand),
      _bands(std::move(bands)),
      _points(points),
      _labelFont(plotFont(10)),
      _markerFont(plotFont(8))
{
    std::stable_sort(_bands.begin(), _bands.end(),
                     [](const CurveBand& a, const CurveBand& b) { return a.frequency < b.frequency; });
}

void EqualizerCurvePainter::paint(QPainter& painter, QSizeF size, const QRect& exposed) const
{
    const PlotGeometry plot(size);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;

    painter.save();
    // The fill, the dashed grid and the axis labels change only with the size;
    // the labels lie outside the area the response and the markers can reach.
    painter.drawImage(QPointF(0, 0), _backdrop(size, dpr));
    // The other outputs' curves, then the measurement overlays, lie under the
    // response line and the markers.
    OutputCurveOverlays::instance().paint(painter, plot);
    CurveOverlays::instance().paint(painter, plot, _points);
    _paintResponse(painter, plot, exposed, dpr);
    bandMarkers = _markers(plot);
    _paintFrequencyAxis(painter, size);
    _paintMarkers(painter, bandMarkers, dpr);
    _paintDragReadout(painter, size);
    _paintHoverValues(painter, plot);
    painter.restore();
}

std::pair<qsizetype, qsizetype> EqualizerCurvePainter::_exposedSamples(const PlotGeometry& plot,
                                                                       const QRect& exposed) const
{
    const auto count = static_cast<qsizetype>(_points.size());
    qsizetype from = 0;
    qsizetype to = count - 1;
    if (exposed.isEmpty() || count == 0)
        return {from, to};
    const auto xOf = [&](qsizetype i) { return plot.x(_points[static_cast<std::size_t>(i)].frequency); };
    // The line reaches two pixels and its antialiasing beyond its samples.
    const double left = exposed.left() - 3.0;
    const double right = exposed.right() + 4.0;
    while (from + kLineAnchorEvery <= to && xOf(from + kLineAnchorEvery) < left)
        from += kLineAnchorEvery;
    qsizetype end = from;
    while (end < to && xOf(end) <= right)
        end = std::min(to, end + kLineAnchorEvery);
    return {from, end};
}

void EqualizerCurvePainter::_paintResponse(QPainter& painter, const PlotGeometry& plot, const QRect& exposed,
                                           qreal dpr) const
{
    const auto [from, to] = _exposedSamples(plot, exposed);
    QPolygonF response;
    response.reserve(to - from + 1);
    for (qsizetype i = from; i <= to; ++i) {
        const FreqGain& point = _points[static_cast<std::size_t>(i)];
        response.append(QPointF(plot.x(point.frequency), plot.y(std::max(point.gain, PlotGeometry::kBottomGain))));
    }
    // A tenth of a device pixel off the exact points cannot be seen; the
    // segments this drops are most of the line's cost on every drag movement.
    response = PolylineThinning::thin(response, 0.1 / dpr, kLineAnchorEvery);
    // Two pixels wide: its outline, filled.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(responseColour());
    painter.drawPolygon(PolylineOutline::around(response, 1.0), Qt::WindingFill);
    painter.setBrush(Qt::NoBrush);
}

std::vector<BandMarker> EqualizerCurvePainter::_markers(const PlotGeometry& plot) const
{
    // Markers sit at each band's own frequency and gain, not on the response.
    std::vector<BandMarker> markers;
    markers.reserve(_bands.size());
    for (const CurveBand& band : _bands)
        markers.push_back({band.band, QPointF(plot.x(band.frequency), plot.y(band.gain)), band.gain,
                           band.frequency, band.q});
    return markers;
}

void EqualizerCurvePainter::_paintFrequencyAxis(QPainter& painter, QSizeF size) const
{
    // The frequency axis lies over the line that losses are held on. It is the
    // one-pixel row a cosmetic line from x 22 to w - 15 draws, filled as one
    // span: as a line, every pixel is a span, and the raster engine hands a
    // fill of that many spans to other threads. The gain axis, a tall line, is
    // in the backdrop for the same reason.
    const double w = size.width();
    const double h = size.height();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(22, std::floor(h - PlotGeometry::kBottom), w - 15 - 22 + 1, 1), gridColour());
}

void EqualizerCurvePainter::_paintMarkers(QPainter& painter, const std::vector<BandMarker>& markers, qreal dpr) const
{
    // The selected and the hovered marker last, so no other hides them.
    const auto onTop = [this](const BandMarker& marker) {
        return marker.band == _selectedBand || marker.band == _highlightedBand;
    };
    const auto drawMarker = [&](const BandMarker& marker) {
        const QImage& sprite = _markerSprite(marker.band, dpr);
        const double half = sprite.width() / dpr / 2.0;
        painter.drawImage(QPointF(std::round(marker.position.x() - half), std::round(marker.position.y() - half)),
                          sprite);
    };
    for (const BandMarker& marker : markers)
        if (!onTop(marker))
            drawMarker(marker);
    // The hovered one, then the selected one with its ring, topmost.
    for (const BandMarker& marker : markers)
        if (marker.band == _highlightedBand && marker.band != _selectedBand)
            drawMarker(marker);
    for (const BandMarker& marker : markers) {
        if (marker.band != _selectedBand)
            continue;
        drawMarker(marker);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(selectedColour(), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(marker.position, kMarkerRadius + 2.0, kMarkerRadius + 2.0);
    }
}

void EqualizerCurvePainter::_paintDragReadout(QPainter& painter, QSizeF size) const
{
    if (_dragReadout.isEmpty())
        return;
    const QRectF area = readoutBox(size);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawRoundedRect(area, 4.0, 4.0);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::white);
    painter.setFont(_labelFont);
    painter.drawText(area, Qt::AlignCenter, _dragReadout);
}

void EqualizerCurvePainter::_paintHoverValues(QPainter& painter, const PlotGeometry& plot) const
{
    const std::optional<BandMarker> highlighted = _shownHover(plot);
    if (!highlighted)
        return;
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::white);
    painter.setFont(_labelFont);
    painter.drawText(hoverBox(QSizeF(plot.width(), plot.height())), Qt::AlignCenter, hoverText(*highlighted));
}

const QImage& EqualizerCurvePainter::_backdrop(QSizeF size, qreal dpr) const
{
    struct Cache {
        QSizeF size;
        qreal dpr = 0;
        QFont font;
        std::optional<PageUnderlay> underlay;
        QImage image;
    };
    static Cache cache;
    if (cache.size == size && cache.dpr == dpr && cache.font == _labelFont && cache.underlay == _underlay
        && !cache.image.isNull())
        return cache.image;

    // Over its page's background the backdrop is opaque, and copied rather
    // than blended on every paint.
    QImage image((size * dpr).toSize(), _underlay ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (_underlay) {
        painter.translate(-_underlay->offset);
        PageArea::paintBackground(painter, QRect(_underlay->offset, size.toSize()), _underlay->pageHeight);
        painter.resetTransform();
    }
    const PlotGeometry plot(size);
    const double w = size.width();
    const double h = size.height();
    painter.fillRect(QRectF(QPointF(0, 0), size), plotBackground());

    // Grid: 1-pixel dashes of 3 with gaps of 2, starting with a dash. The -30 dB
    // level is left to the solid frequency axis.
    QPen dashed(gridColour(), 1.0);
    dashed.setCosmetic(true);
    dashed.setCapStyle(Qt::FlatCap);
    dashed.setDashPattern({3.0, 2.0});
    painter.setPen(dashed);
    for (int k = 0; k < 4; ++k) {
        const double y = plot.levelY(k);
        painter.drawLine(QPointF(PlotGeometry::kLeft, y), QPointF(w - PlotGeometry::kRight, y));
    }
    for (const int frequency : gridFrequencies) {
        const double x = plot.x(frequency);
        painter.drawLine(QPointF(x, 20), QPointF(x, h - 20));
    }

    QPen axis(gridColour(), 1.0);
    axis.setCosmetic(true);
    painter.setPen(axis);
    painter.drawLine(QPointF(PlotGeometry::kLeft, 20), QPointF(PlotGeometry::kLeft, h - 20));

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::white);
    for (const auto& [frequency, label] : frequencyLabels)
        _drawCentred(painter, QString::fromLatin1(label), QPointF(plot.x(frequency), h - 15), _labelFont);
    for (int k = 0; k < static_cast<int>(gainLabels.size()); ++k)
        _drawCentred(painter, QString::fromLatin1(gainLabels[k]), QPointF(12.5, plot.levelY(k)), _labelFont);
    painter.end();

    cache = {size, dpr, _labelFont, _underlay, image};
    return cache.image;
}

const QImage& EqualizerCurvePainter::_markerSprite(int band, qreal dpr) const
{
    struct Cache {
        qreal dpr = 0;
        QFont font;
        std::array<QImage, kBandCount> sprites;
    };
    static Cache cache;
    if (cache.dpr != dpr || cache.font != _markerFont) {
        cache.dpr = dpr;
        cache.font = _markerFont;
        cache.sprites = {};
    }
    QImage& sprite = cache.sprites[static_cast<std::size_t>(band)];
    if (!sprite.isNull())
        return sprite;

    // A filled circle with the band number (1 to 36) centred on it, one pixel of room around it.
    const double side = 2 * kMarkerRadius + 2;
    sprite = QImage(QSize(qCeil(side * dpr), qCeil(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(dpr);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QPointF centre(side / 2.0, side / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(markerColour());
    painter.drawEllipse(centre, kMarkerRadius, kMarkerRadius);
    painter.setPen(Qt::white);
    _drawCentred(painter, QString::number(band + 1), centre, _markerFont);
    return sprite;
}

std::optional<BandMarker> EqualizerCurvePainter::markerAt(QPointF point, int selectedBand, int hoveredBand)
{
    // Markers that overlap are told apart by distance; the ones drawn on top
    // win a tie, as the pointer is visibly on them.
    const auto rank = [&](int band) { return band == selectedBand ? 0 : band == hoveredBand ? 1 : 2; };
    const BandMarker* best = nullptr;
    double bestDistance = 0.0;
    for (const BandMarker& marker : bandMarkers) {
        const QPointF d = point - marker.position;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance > kHitRadius * kHitRadius)
            continue;
        if (!best || distance < bestDistance || (distance == bestDistance && rank(marker.band) < rank(best->band))) {
            best = &marker;
            bestDistance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

QString EqualizerCurvePainter::hoverText(const BandMarker& marker)
{
    return QStringLiteral("%1 dB · %2 Hz · Q %3")
        .arg(shortestDecimal(marker.gain), QString::number(marker.frequency), shortestDecimal(marker.q));
}

QString EqualizerCurvePainter::readoutText(int band, int frequency, double gain, double q)
{
    // Gain with its sign and at least one decimal (+8.5, -0.25, +0.0).
    QString decibels = QString::number(std::abs(gain), 'f', 2);
    if (decibels.endsWith(QLatin1Char('0')))
        decibels.chop(1);
    decibels.prepend(gain < 0.0 && decibels != QStringLiteral("0.0") ? QLatin1Char('-') : QLatin1Char('+'));
    return bilingual("Band %1 · %2 Hz · %3 dB · Q %4", "频段 %1 · %2 Hz · %3 dB · Q %4")
        .arg(band + 1)
        .arg(frequency)
        .arg(decibels)
        .arg(QString::number(q, 'f', 1));
}

QString EqualizerCurvePainter::shortestDecimal(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QPointF EqualizerCurvePainter::insideShift(const QRectF& box, QSizeF size)
{
    const auto shift = [](double from, double length, double room) {
        const double least = kTextInset;
        const double most = std::max(least, room - kTextInset - length);
        return std::clamp(from, least, most) - from;
    };
    return {shift(box.left(), box.width(), size.width()), shift(box.top(), box.height(), size.height())};
}

QRectF EqualizerCurvePainter::_centredBox(const QString& text, QPointF centre, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, kMaxTextWidth, 1e6), Qt::AlignLeft | Qt::TextWordWrap, text);
    const double width = std::ceil(bounds.width());
    const double height = std::ceil(bounds.height());
    return {centre.x() - width / 2.0, centre.y() - height / 2.0 - 1.0, width, height};
}

void EqualizerCurvePainter::_drawCentred(QPainter& painter, const QString& text, QPointF centre,
                                         const QFont& font) const
{
    painter.setFont(font);
    painter.drawText(_centredBox(text, centre, font), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

QRectF EqualizerCurvePainter::readoutBox(QSizeF size) const
{
    if (_dragReadout.isEmpty())
        return {};
    // Up and to the right of the pointer; below it where the plot has no room
    // above (a band dragged to the top), and always inside the plot.
    const QFontMetricsF metrics(_labelFont);
    const QSizeF box(metrics.horizontalAdvance(_dragReadout) + 12.0, metrics.height() + 6.0);
    QPointF corner = _readoutPointer + QPointF(14.0, -14.0 - box.height());
    if (corner.y() < kTextInset)
        corner.setY(_readoutPointer.y() + 18.0);
    return QRectF(corner, box).translated(insideShift(QRectF(corner, box), size));
}

std::optional<BandMarker> EqualizerCurvePainter::_shownHover(const PlotGeometry& plot) const
{
    // While a drag shows its readout, that readout carries the band's values;
    // the short values above the marker would only overlap it.
    if (_highlightedBand == -1 || !_dragReadout.isEmpty())
        return std::nullopt;
    for (const CurveBand& band : _bands)
        if (band.band == _highlightedBand)
            return BandMarker{band.band, QPointF(plot.x(band.frequency), plot.y(band.gain)), band.gain,
                              band.frequency, band.q};
    return std::nullopt;
}

QRectF EqualizerCurvePainter::hoverBox(QSizeF size) const
{
    const std::optional<BandMarker> marker = _shownHover(PlotGeometry(size));
    if (!marker)
        return {};
    // One line centred above the marker; below it where the plot has no room
    // above, and always inside the plot.
    const QFontMetricsF metrics(_labelFont);
    const QSizeF box(std::ceil(metrics.horizontalAdvance(hoverText(*marker))) + 2.0, std::ceil(metrics.height()));
    QPointF centre(marker->position.x(), marker->position.y() - 12.0);
    if (centre.y() - box.height() / 2.0 < kTextInset)
        centre.setY(marker->position.y() + 14.0);
    const QRectF area(centre - QPointF(box.width() / 2.0, box.height() / 2.0), box);
    return area.translated(insideShift(area, size));
}

} // namespace korvell
