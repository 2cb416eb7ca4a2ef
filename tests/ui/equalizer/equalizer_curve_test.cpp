#include "ui/pages/equalizer/equalizer_curve.h"

#include "core/curve/response_cache.h"
#include "core/models/equalizer.h"
#include "core/models/selection.h"
#include "core/store/data_center.h"
#include "ui/home/page_area.h"
#include "ui/pages/equalizer/plot_geometry.h"

#include "support/qt/image_difference.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace korvell {
namespace {

struct DragReport {
    int band;
    double gain;
    int frequency;
    bool final;
};

class EqualizerCurveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataCenter::restoreDefaults();
        Selection::reset();
        ResponseCache::reset();
        EqualizerCurvePainter::bandMarkers.clear();
        curve = std::make_unique<EqualizerCurve>(
            [this](int band, double gain, int frequency, bool final) {
                reports.push_back({band, gain, frequency, final});
            },
            ResponseCache::freqGainPairs());
        curve->resize(700, 300);
        curve->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(curve.get()));
        curve->repaint();
    }
    void TearDown() override
    {
        curve.reset();
        EqualizerCurvePainter::bandMarkers.clear();
        ResponseCache::reset();
        DataCenter::restoreDefaults();
        Selection::reset();
    }

    QPoint markerOf(int band) const
    {
        for (const BandMarker& marker : EqualizerCurvePainter::bandMarkers)
            if (marker.band == band)
                return marker.position.toPoint();
        ADD_FAILURE() << "no marker for band " << band;
        return {};
    }

    // Press on from, pass the drag threshold, then go to each point and release at the last.
    void drag(QPoint from, const std::vector<QPoint>& path)
    {
        QTest::mousePress(curve.get(), Qt::LeftButton, {}, from);
        for (const QPoint& point : path)
            QTest::mouseMove(curve.get(), point);
        QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, path.empty() ? from : path.back());
    }

    std::unique_ptr<EqualizerCurve> curve;
    std::vector<DragReport> reports;
};

TEST_F(EqualizerCurveTest, PaintsAMarkerForEveryBandOfTheCurrentChannel)
{
    EXPECT_EQ(EqualizerCurvePainter::bandMarkers.size(), 36u);
    EXPECT_EQ(curve->painter().bands().size(), 36u);
    EXPECT_EQ(curve->sizeHint(), QSize(700, 300));
}

// On the page area the plot paints the area's background under its own and
// covers its rectangle (the area is not painted under it); it must look
// exactly as its translucent fill over the area's gradient.
TEST_F(EqualizerCurveTest, OnThePageAreaThePlotLooksAsItsFillOverTheAreasBackground)
{
    EXPECT_FALSE(curve->testAttribute(Qt::WA_OpaquePaintEvent)); // on its own it shows what lies under it
    PageArea area;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 40, 10, 10);
    auto* onPage = new EqualizerCurve({}, ResponseCache::freqGainPairs(), page);
    layout->addWidget(onPage);
    area.addWidget(page);
    area.resize(800, 400);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    onPage->repaint();
    EXPECT_TRUE(onPage->testAttribute(Qt::WA_OpaquePaintEvent));

    const QPoint offset = onPage->mapTo(&area, QPoint(0, 0));
    const QImage shown = area.grab(QRect(offset, onPage->size())).toImage();
    QImage expected(onPage->size(), QImage::Format_RGB32);
    {
        QPainter painter(&expected);
        painter.translate(-offset);
        PageArea::paintBackground(painter, QRect(offset, onPage->size()), area.height());
        painter.resetTransform();
        EqualizerCurvePainter translucent(onPage->painter().highlightedBand(), onPage->painter().bands(),
                                          ResponseCache::freqGainPairs());
        translucent.paint(painter, QSizeF(onPage->size()));
    }
    EXPECT_LE(testing::largestChannelDifference(shown, expected), 1);
}

TEST_F(EqualizerCurveTest, DragReportsEveryMovementAndOnceFinalOnRelease)
{
    const QPoint start = markerOf(3);
    const PlotGeometry plot{QSizeF(curve->size())};
    const QPoint middle(start.x() + 40, start.y() + 20);
    const QPoint end(static_cast<int>(plot.x(2000)), static_cast<int>(plot.y(-6)));
    drag(start, {middle, end});

    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FALSE(reports[0].final);
    EXPECT_FALSE(reports[1].final);
    EXPECT_TRUE(reports[2].final);
    for (const DragReport& report : reports)
        EXPECT_EQ(report.band, 3);
    EXPECT_DOUBLE_EQ(reports[0].gain, plot.gainAt(middle.y()));
    EXPECT_EQ(reports[0].frequency, plot.frequencyAt(middle.x()));
    // The final report repeats the values of the last movement.
    EXPECT_DOUBLE_EQ(reports[2].gain, reports[1].gain);
    EXPECT_EQ(reports[2].frequency, reports[1].frequency);
    EXPECT_NEAR(reports[2].gain, -6.0, 0.2);
    EXPECT_NEAR(reports[2].frequency, 2000, 25); // one pixel is about 1 % in frequency
    EXPECT_EQ(curve->draggedBand(), -1);
}

TEST_F(EqualizerCurveTest, DragBeyondThePlotReportsUnclampedValues)
{
    const QPoint start = markerOf(10);
    drag(start, {QPoint(start.x(), -60), QPoint(-30, 400)});
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_GT(reports[0].gain, 10.0);
    EXPECT_LT(reports[2].gain, -30.0);
    EXPECT_LT(reports[2].frequency, 20);
}

TEST_F(EqualizerCurveTest, ClickOrMovementBelowTheThresholdReportsNothing)
{
    const QPoint start = markerOf(5);
    QTest::mouseClick(curve.get(), Qt::LeftButton, {}, start);
    const int small = QApplication::startDragDistance() - 1;
    drag(start, {QPoint(start.x() + small, start.y())});
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(curve->draggedBand(), -1);
}

TEST_F(EqualizerCurveTest, PressOffTheMarkersDragsNothing)
{
    drag(QPoint(5, 5), {QPoint(100, 100), QPoint(200, 150)});
    EXPECT_TRUE(reports.empty());
}

TEST_F(EqualizerCurveTest, UnavailableBandCannotBeDraggedButShowsItsValues)
{
    DataCenter::eqBandCount = 31;
    Equalizer::notify();
    curve->repaint();
    // Band 8 has its own frequency; no other marker covers it at the defaults.
    const QPoint start = markerOf(8);
    ASSERT_EQ(EqualizerCurvePainter::markerAt(QPointF(start))->band, 8);
    drag(start, {QPoint(start.x() + 50, start.y() - 50), QPoint(start.x() + 80, start.y() - 60)});
    EXPECT_TRUE(reports.empty());

    QTest::mouseMove(curve.get(), start);
    EXPECT_EQ(curve->hoveredBand(), 8);
    EXPECT_EQ(curve->painter().highlightedBand(), 8);
}

TEST_F(EqualizerCurveTest, HoverShowsAndMovingOffHidesTheValues)
{
    const QPoint marker = markerOf(20);
    QTest::mouseMove(curve.get(), marker);
    EXPECT_EQ(curve->hoveredBand(), 20);
    EXPECT_EQ(curve->painter().highlightedBand(), 20);
    QTest::mouseMove(curve.get(), QPoint(marker.x(), marker.y() + 40));
    EXPECT_EQ(curve->hoveredBand(), -1);
    EXPECT_EQ(curve->painter().highlightedBand(), -1);
}

TEST_F(EqualizerCurveTest, EqualizerNotificationRebuildsWithFreshBandValues)
{
    DataCenter::activeMode.equalizers[0][4].gain = -1200;
    DataCenter::activeMode.equalizers[0][4].frequency = 777;
    Equalizer::notify();
    const auto& bands = curve->painter().bands();
    const auto band4 = std::find_if(bands.begin(), bands.end(), [](const CurveBand& b) { return b.band == 4; });
    ASSERT_NE(band4, bands.end());
    EXPECT_DOUBLE_EQ(band4->gain, -12.0);
    EXPECT_EQ(band4->frequency, 777);
    // Another channel's values are not the curve's.
    DataCenter::activeMode.equalizers[1][4].gain = 500;
    Equalizer::notify();
    EXPECT_DOUBLE_EQ(std::find_if(curve->painter().bands().begin(), curve->painter().bands().end(),
                                  [](const CurveBand& b) { return b.band == 4; })
                         ->gain,
                     -12.0);
}

TEST_F(EqualizerCurveTest, BandPeakAndItsMarkerMeetAtTheBandsValues)
{
    auto& band = DataCenter::activeMode.equalizers[0][17];
    band.frequency = 1000;
    band.qValue = 10;
    band.gain = 600;
    ResponseCache::initFilters();
    Equalizer::notify();
    const QImage image = curve->grab().toImage();
    const PlotGeometry plot{QSizeF(curve->size())};
    // The response line passes through the marker's place at 1 kHz, +6 dB, and nowhere higher there.
    const int x = static_cast<int>(std::lround(plot.x(1000))) + 8; // beside the marker disc
    int top = -1;
    for (int y = 0; y < image.height() && top < 0; ++y) {
        const QRgb pixel = image.pixel(x, y);
        if (qRed(pixel) > 200 && qGreen(pixel) < 160 && qBlue(pixel) < 120)
            top = y;
    }
    EXPECT_NEAR(top, plot.y(6.0), 3);
    const QPoint marker = markerOf(17);
    EXPECT_NEAR(marker.x(), plot.x(1000), 1);
    EXPECT_NEAR(marker.y(), plot.y(6.0), 1);
}

// A drag that starts along an axis stays on it (the other value exactly as it
// was) until the pointer is more than 12 px off the axis through the press;
// after that it is free for the rest of the drag. With Shift the locked drag
// moves at a quarter of the speed, and the band carries on from its slowed point.
TEST_F(EqualizerCurveTest, ADragAlongAnAxisKeepsTheOtherValueUntilThePointerLeavesIt)
{
    const QPoint start = markerOf(10);
    const PlotGeometry plot{QSizeF(curve->size())};
    const int frequency = Equalizer::currentFrequency(10);
    const double gain = Equalizer::currentGain(10);
    const auto moveTo = [&](QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(QEvent::MouseMove, point, curve->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(curve.get(), &event);
    };
    struct Step {
        QPointF offset; // from the press
        Qt::KeyboardModifiers modifiers;
        EqualizerCurve::AxisLock lock;
        std::optional<double> gainAt;    // y offset of the reported gain; none: the band's own gain
        std::optional<double> frequencyAt; // x offset of the reported frequency; none: its own frequency
    };
    using Lock = EqualizerCurve::AxisLock;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"vertical",
         {{{2, 20}, {}, Lock::Vertical, 20.0, {}},
          {{-12, 60}, {}, Lock::Vertical, 60.0, {}},
          {{13, 80}, {}, Lock::None, 80.0, 13.0},
          {{0, 90}, {}, Lock::None, 90.0, 0.0}}},
        {"horizontal",
         {{{20, 2}, {}, Lock::Horizontal, {}, 20.0},
          {{60, -12}, {}, Lock::Horizontal, {}, 60.0},
          {{70, -13}, {}, Lock::None, -13.0, 70.0}}},
        {"diagonal", {{{20, 15}, {}, Lock::None, 15.0, 20.0}, {{30, 16}, {}, Lock::None, 16.0, 30.0}}},
        {"vertical with Shift",
         {{{1, 12}, {}, Lock::Vertical, 12.0, {}},
          {{8, 52}, Qt::ShiftModifier, Lock::Vertical, 22.0, {}},
          {{16, 52}, Qt::ShiftModifier, Lock::None, 22.0, 4.75}}},
    };
    for (const Case& c : cases) {
        reports.clear();
        QTest::mousePress(curve.get(), Qt::LeftButton, {}, start);
        for (const Step& step : c.steps) {
            moveTo(QPointF(start) + step.offset, step.modifiers);
            ASSERT_FALSE(reports.empty()) << c.name;
            const DragReport& report = reports.back();
            EXPECT_EQ(curve->axisLock(), step.lock) << c.name << " " << step.offset.x() << "," << step.offset.y();
            EXPECT_DOUBLE_EQ(report.gain, step.gainAt ? plot.gainAt(start.y() + *step.gainAt) : gain) << c.name;
            EXPECT_EQ(report.frequency, step.frequencyAt ? plot.frequencyAt(start.x() + *step.frequencyAt) : frequency)
                << c.name << " " << step.offset.x() << "," << step.offset.y();
        }
        QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, start + c.steps.back().offset.toPoint());
        EXPECT_EQ(curve->axisLock(), Lock::None);
    }
}

// Of overlapping markers a press takes the one nearest to the pointer, not
// the lower frequency; where two sit on each other, the selected one.
TEST_F(EqualizerCurveTest, APressTakesTheNearestMarkerAndOfTwoInOnePlaceTheSelected)
{
    auto& bands = DataCenter::activeMode.equalizers[0];
    bands[4].frequency = 1000;
    bands[5].frequency = 1040; // about 4 px to the right
    bands[6].frequency = 3000;
    bands[7].frequency = 3000; // on top of band 6
    Equalizer::notify();
    curve->repaint();
    ASSERT_LT(markerOf(5).x() - markerOf(4).x(), 2 * EqualizerCurvePainter::kMarkerRadius);

    drag(markerOf(5) + QPoint(1, 0), {markerOf(5) + QPoint(1, 30)});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().band, 5);
    // Ten pixels off a marker still takes it.
    reports.clear();
    drag(markerOf(4) + QPoint(-6, 8), {markerOf(4) + QPoint(-6, 40)});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().band, 4);

    reports.clear();
    drag(markerOf(6), {markerOf(6) + QPoint(0, 30)});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().band, 6); // the first drawn when neither is selected
    curve->setSelectedBand(7);
    curve->repaint();
    reports.clear();
    drag(markerOf(7), {markerOf(7) + QPoint(0, 30)});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().band, 7);
    // The selected marker is drawn after all others, on top.
    EXPECT_EQ(curve->painter().selectedBand(), 7);
}

TEST_F(EqualizerCurveTest, DestroyedCurveStopsListening)
{
    const auto before = Equalizer::instance().listenerCount();
    curve.reset();
    EXPECT_EQ(Equalizer::instance().listenerCount(), before - 1);
    Equalizer::notify(); // must not reach the dead widget
}

} // namespace
} // namespace korvell
