#include "ui/pages/equalizer/equalizer_curve_painter.h"
#include "ui/pages/equalizer/plot_geometry.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace korvell {
namespace {

constexpr QSize kPlot(700, 300);

std::vector<FreqGain> flatResponse(double gain)
{
    std::vector<FreqGain> points;
    for (int i = 0; i < 1024; ++i)
        points.push_back({20.0 * std::pow(1000.0, i / 1023.0), gain});
    return points;
}

QImage render(const EqualizerCurvePainter& painter, QSize size = kPlot)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    painter.paint(p, QSizeF(size));
    return image;
}

// The response line is the only strongly red part of the plot.
bool isResponse(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 160 && qBlue(pixel) < 120; }

// Rows of column x that show the response line.
std::vector<int> responseRows(const QImage& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (isResponse(image.pixel(x, y)))
            rows.push_back(y);
    return rows;
}

class EqualizerCurvePainterTest : public ::testing::Test {
protected:
    void SetUp() override { EqualizerCurvePainter::bandMarkers.clear(); }
    void TearDown() override { EqualizerCurvePainter::bandMarkers.clear(); }
};

TEST(PlotGeometry, AxesEndsAndInverse)
{
    const PlotGeometry plot{QSizeF(kPlot)};
    EXPECT_DOUBLE_EQ(plot.x(20), 25.0);
    EXPECT_NEAR(plot.x(20000), 680.0, 1e-9);
    EXPECT_NEAR(plot.x(632.4555320336759), 25.0 + 655.0 / 2, 1e-9); // geometric middle
    EXPECT_DOUBLE_EQ(plot.y(10), 30.0);
    EXPECT_DOUBLE_EQ(plot.y(-30), 275.0);
    for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(plot.levelY(k), plot.y(10 - 10 * k));
    EXPECT_NEAR(plot.gainAt(plot.y(-3.25)), -3.25, 1e-12);
    for (const int frequency : {20, 1000, 1234, 20000})
        EXPECT_EQ(plot.frequencyAt(plot.x(frequency)), frequency);
    // Off the plot the inverse goes past the axes; the owner clamps.
    EXPECT_GT(plot.gainAt(-40), 10.0);
    EXPECT_LT(plot.gainAt(400), -30.0);
    EXPECT_LT(plot.frequencyAt(0), 20);
    EXPECT_GT(plot.frequencyAt(700), 20000);
    EXPECT_GT(plot.frequencyAt(1e6), 20000); // held inside int far away
}

TEST_F(EqualizerCurvePainterTest, FlatResponseIsDrawnOnTheZeroLine)
{
    const auto points = flatResponse(0.0);
    const EqualizerCurvePainter painter(-1, {}, points);
    const QImage image = render(painter);
    const int zero = static_cast<int>(PlotGeometry(QSizeF(kPlot)).y(0)); // 85
    for (const int x : {40, 200, 400, 660}) {
        const auto rows = responseRows(image, x);
        ASSERT_FALSE(rows.empty()) << x;
        EXPECT_GE(rows.front(), zero - 2) << x;
        EXPECT_LE(rows.back(), zero + 2) << x;
    }
}

TEST_F(EqualizerCurvePainterTest, LossesBelowTheAxisAreHeldOnItAndBoostsAboveTopAreNot)
{
    const PlotGeometry plot{QSizeF(kPlot)};
    {
        const auto points = flatResponse(-55.0);
        const auto rows = responseRows(render(EqualizerCurvePainter(-1, {}, points)), 300);
        ASSERT_FALSE(rows.empty());
        EXPECT_NEAR(rows.front(), plot.y(-30), 2);
        EXPECT_NEAR(rows.back(), plot.y(-30), 2);
    }
    {
        const auto points = flatResponse(14.0);
        const auto rows = responseRows(render(EqualizerCurvePainter(-1, {}, points)), 300);
        ASSERT_FALSE(rows.empty());
        EXPECT_LT(rows.back(), plot.y(10) - 3); // above the top grid line
        EXPECT_NEAR(rows.front(), plot.y(14), 2);
    }
}

TEST_F(EqualizerCurvePainterTest, MarkersSitAtEachBandsOwnValuesInFrequencyOrder)
{
    const auto points = flatResponse(0.0);
    const std::vector<CurveBand> bands = {{0, 5000, 1.4, -3.25}, {1, 100, 0.7, 6.0}, {2, 1000, 2.0, 0.0}};
    const EqualizerCurvePainter painter(-1, bands, points);
    render(painter);
    const PlotGeometry plot{QSizeF(kPlot)};
    const auto& markers = EqualizerCurvePainter::bandMarkers;
    ASSERT_EQ(markers.size(), 3u);
    const int order[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        const CurveBand& band = bands[static_cast<std::size_t>(order[i])];
        EXPECT_EQ(markers[static_cast<std::size_t>(i)].band, band.band);
        EXPECT_DOUBLE_EQ(markers[static_cast<std::size_t>(i)].position.x(), plot.x(band.frequency));
        EXPECT_DOUBLE_EQ(markers[static_cast<std::size_t>(i)].position.y(), plot.y(band.gain));
        EXPECT_EQ(markers[static_cast<std::size_t>(i)].frequency, band.frequency);
        EXPECT_DOUBLE_EQ(markers[static_cast<std::size_t>(i)].q, band.q);
    }
    // The marker of band 2 (+0 dB at 1 kHz) is drawn where it sits: blue-grey, not the plot's dark fill.
    const QImage image = render(painter);
    int blueGrey = 0;
    const QPoint centre = QPointF(plot.x(1000), plot.y(0)).toPoint();
    for (int dx = -4; dx <= 4; ++dx)
        for (int dy = -4; dy <= 4; ++dy) {
            const QRgb pixel = image.pixel(centre + QPoint(dx, dy));
            blueGrey += qBlue(pixel) > 110 && qRed(pixel) < 120 ? 1 : 0;
        }
    EXPECT_GT(blueGrey, 20);
}

// Hit targets reach 10 px from a marker's centre; of overlapping markers the
// nearest wins, and of equally near ones the selected, then the hovered, then
// the one drawn first.
TEST_F(EqualizerCurvePainterTest, HitTestPicksTheNearestMarkerWithinTenPixels)
{
    EqualizerCurvePainter::bandMarkers = {{7, QPointF(100, 100), 0, 500, 1},
                                          {3, QPointF(108, 100), 0, 520, 1},
                                          {9, QPointF(108, 100), 0, 520, 1}};
    struct Case {
        QPointF point;
        int selected;
        int hovered;
        int expected; // -1: nothing hit
    };
    const Case cases[] = {
        {{102, 100}, -1, -1, 7},   // nearer to 7, though 3 is within reach too
        {{107, 100}, -1, -1, 3},   // nearer to the pair; of the two, the one drawn first
        {{107, 100}, 9, -1, 9},    // ... unless the other is selected
        {{107, 100}, -1, 9, 9},    // ... or hovered
        {{107, 100}, 3, 9, 3},     // selected before hovered
        {{104, 100}, 9, -1, 9},    // equally near 7 and the pair: the selected one
        {{103.9, 100}, 9, -1, 7},  // a hair nearer to 7: the nearest, whatever is selected
        {{100, 90}, -1, -1, 7},    // exactly 10 px away
        {{100, 89.9}, -1, -1, -1}, // just outside
        {{118, 100}, -1, -1, 3},
        {{118.1, 100}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const auto hit = EqualizerCurvePainter::markerAt(c.point, c.selected, c.hovered);
        EXPECT_EQ(hit ? hit->band : -1, c.expected) << c.point.x() << "," << c.point.y() << " selected " << c.selected
                                                    << " hovered " << c.hovered;
    }
}

TEST_F(EqualizerCurvePainterTest, HoverTextUsesShortestExactDecimals)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.0, "0.0"}, {-3.25, "-3.25"}, {1.4, "1.4"}, {10.0, "10.0"},
                          {0.7999999999999999, "0.7999999999999999"}, {-30.0, "-30.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(EqualizerCurvePainter::shortestDecimal(c.value), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(EqualizerCurvePainter::hoverText({4, QPointF(), -3.25, 1000, 1.4}),
              QStringLiteral("-3.25 dB · 1000 Hz · Q 1.4"));
}

TEST_F(EqualizerCurvePainterTest, HighlightedBandShowsItsValuesAboveTheMarker)
{
    const auto points = flatResponse(-30.0);
    const std::vector<CurveBand> bands = {{5, 1000, 1.0, 0.0}};
    const PlotGeometry plot{QSizeF(kPlot)};
    auto whiteAbove = [&](int highlighted, bool dragging = false) {
        EqualizerCurvePainter painter(highlighted, bands, points);
        // A drag's readout, drawn far from the marker (bottom left of the plot).
        if (dragging)
            painter.setDragReadout(QStringLiteral("Band 6 · 1000 Hz · +0.0 dB · Q 1.0"), QPointF(10, kPlot.height() - 10));
        const QImage image = render(painter);
        int count = 0;
        const QPoint centre = QPointF(plot.x(1000), plot.y(0) - 12).toPoint();
        for (int x = centre.x() - 40; x <= centre.x() + 40; ++x)
            for (int y = centre.y() - 5; y <= centre.y() + 5; ++y)
                count += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(whiteAbove(-1), 0);
    EXPECT_GT(whiteAbove(5), 10);
    EXPECT_EQ(whiteAbove(9), 0); // a band that has no marker shows nothing
    // During a drag the readout by the pointer carries the values: nothing above the marker overlaps it.
    EXPECT_EQ(whiteAbove(5, true), 0);
}

} // namespace
} // namespace korvell
