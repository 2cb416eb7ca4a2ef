/*
 * Compares what the plot says must be repainted with what really looks different. A CurveFrame is
 * built from a painter, its points and the plot size, and repaintTo returns the region that leads
 * from the shown frame to a new one. The first test paints both states in full and searches for
 * changed pixels outside that region; the second keeps one shown frame through a hundred tiny
 * moves of the line and counts the repaints.
 */
#include "ui/pages/equalizer/curve_frame.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace korvell {
namespace {

constexpr QSize kPlot(900, 260);

// Gives 1024 points evenly spaced on a logarithmic axis from 20 Hz to 20 kHz, with a bell-shaped
// bump at 1 kHz. One octave away the bump has fallen to exp(-4), so 6 dB leaves about 0.11 dB; a
// gain of 0 gives a flat line.
std::vector<FreqGain> response(double bumpGain)
{
    std::vector<FreqGain> points;
    for (int i = 0; i < 1024; ++i) {
        const double frequency = 20.0 * std::pow(1000.0, i / 1023.0);
        const double octaves = std::log2(frequency / 1000.0);
        points.push_back({frequency, bumpGain * std::exp(-octaves * octaves * 4.0)});
    }
    return points;
}

// Spreads 36 flat bands from 25 Hz to 19275 Hz, then replaces band 5 with the values asked for.
std::vector<CurveBand> bands(int frequencyOfBand5, double gainOfBand5)
{
    std::vector<CurveBand> result;
    for (int band = 0; band < 36; ++band)
        result.push_back({band, 25 + band * 550, 1.0, 0.0});
    result[5] = {5, frequencyOfBand5, 1.0, gainOfBand5};
    return result;
}

// Everything that decides how the plot looks, so that a test can copy it and change one thing. For
// the two band indices -1 means none, and an empty readout means that no readout is drawn.
struct Look {
    std::vector<FreqGain> points = response(0.0);
    // Qualified because the member hides the function of the same name.
    std::vector<CurveBand> bands = korvell::bands(2000, 0.0);
    int hovered = -1;
    int selected = -1;
    QString readout;
    QPointF pointer;
};

EqualizerCurvePainter painterOf(const Look& look)
{
    EqualizerCurvePainter painter(look.hovered, look.bands, look.points);
    painter.setSelectedBand(look.selected);
    if (!look.readout.isEmpty())
        painter.setDragReadout(look.readout, look.pointer);
    return painter;
}

QImage paint(const Look& look)
{
    QImage image(kPlot, QImage::Format_RGB32);
    // A new QImage is uninitialised; without the fill two paintings could differ where nothing was
    // drawn.
    image.fill(Qt::black);
    QPainter painter(&image);
    painterOf(look).paint(painter, QSizeF(kPlot));
    return image;
}

// Whatever one change does to the plot, the region to repaint covers every
// pixel that looks different (by more than the line's own tolerance allows).
TEST(CurveFrame, TheRegionToRepaintCoversEveryPixelThatChanged)
{
    struct Change {
        std::string what;
        std::function<void(Look&)> apply;
    };
    const std::vector<Change> changes = {
        {"a band's bump on the line", [](Look& l) { l.points = response(6.0); }},
        {"a marker moved", [](Look& l) { l.bands = bands(9000, 5.0); }},
        {"another band selected", [](Look& l) { l.selected = 20; }},
        {"values shown over a hovered marker", [](Look& l) { l.hovered = 12; }},
        {"the readout moved with the pointer",
         [](Look& l) {
             l.readout = QStringLiteral("Band 6 · 2000 Hz · +0.0 dB · Q 1.0");
             // The text stays the same, so the region has to cover the readout's old place as well
             // as its new one.
             l.pointer = QPointF(700, 200);
         }},
    };
    for (const Change& change : changes) {
        Look before;
        before.readout = QStringLiteral("Band 6 · 2000 Hz · +0.0 dB · Q 1.0");
        before.pointer = QPointF(100, 60);
        Look after = before;
        change.apply(after);

        const EqualizerCurvePainter first = painterOf(before);
        const EqualizerCurvePainter second = painterOf(after);
        CurveFrame shown(first, before.points, QSizeF(kPlot));
        const QRegion region = CurveFrame::repaintTo(shown, CurveFrame(second, after.points, QSizeF(kPlot)));
        EXPECT_FALSE(region.isEmpty()) << change.what;
        EXPECT_LT(region.boundingRect().width() * region.boundingRect().height(), kPlot.width() * kPlot.height())
            << change.what << ": a part, not the whole plot";

        const QImage a = paint(before);
        const QImage b = paint(after);
        int outside = 0;
        for (int y = 0; y < kPlot.height(); ++y)
            for (int x = 0; x < kPlot.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                // The largest difference among the three colour channels counts, so a change of
                // colour at equal brightness is found too.
                const int difference = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                                 std::abs(qBlue(p) - qBlue(q))});
                if (difference > 12 && !region.contains(QPoint(x, y)))
                    ++outside;
            }
        EXPECT_EQ(outside, 0) << change.what;
    }
}

// Far-off effects of a band below the line's tolerance are not repainted, but
// they are remembered: many of them add up to a repaint, never to a line
// drawn a visible distance from where it belongs.
TEST(CurveFrame, SmallMovesOfTheLineAddUpToARepaint)
{
    Look look;
    CurveFrame shown(painterOf(look), look.points, QSizeF(kPlot));
    const double step = 0.0004; // dB: about a five-hundredth of a pixel on this plot
    int repaints = 0;
    for (int i = 1; i <= 100; ++i) {
        // The gain is set from the start each time, so the hundred steps reach 0.04 dB in all,
        // about a fifth of a pixel.
        look.points = response(step * i);
        if (!CurveFrame::repaintTo(shown, CurveFrame(painterOf(look), look.points, QSizeF(kPlot))).isEmpty())
            ++repaints;
    }
    EXPECT_GE(repaints, 1);
    // A repaint at every step would mean that the tolerance has no effect.
    EXPECT_LT(repaints, 100);
}

} // namespace
} // namespace korvell
