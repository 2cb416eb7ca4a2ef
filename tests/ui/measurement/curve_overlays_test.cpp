#include "ui/pages/equalizer/curve_overlays.h"

#include "core/curve/response_cache.h"
#include "core/history/history.h"
#include "core/measurement/curve_grid.h"
#include "core/models/cross_over.h"
#include "core/models/history_replay.h"
#include "core/models/selection.h"
#include "core/models/volume.h"
#include "core/store/data_center.h"
#include "measurement_fixture.h"
#include "ui/home/selector_box.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/equalizer_curve_painter.h"
#include "ui/pages/equalizer/equalizer_page.h"
#include "ui/pages/measurement/auto_eq_panel.h"
#include "ui/pages/measurement/filter_list_panel.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/gain_box.h"
#include "support/qt/colour_pixels.h"

#include <QDoubleSpinBox>
#include <QImage>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace korvell {
namespace {

double wideBump(double f) { return 5.0 * std::exp(-std::pow(std::log2(f / 300.0) / 1.5, 2.0)); }

class CurveOverlaysTest : public MeasurementFixture {
protected:
    void SetUp() override
    {
        MeasurementFixture::SetUp();
        EqualizerCurvePainter::bandMarkers.clear();
        for (int kind = 0; kind < CurveOverlays::kKindCount; ++kind)
            CurveOverlays::instance().setShown(static_cast<CurveOverlays::Kind>(kind), true);
        ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("m.txt"), measurementText(wideBump))));
        MeasurementLibrary::setTarget(TargetCurve::house(6.0, 80.0, -3.0));
        page = std::make_unique<EqualizerPage>();
        page->resize(1280, 560);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void TearDown() override
    {
        page.reset();
        EqualizerCurvePainter::bandMarkers.clear();
        MeasurementFixture::TearDown();
    }

    // Pixels of the curve close to the overlay's colour.
    int pixelsOf(CurveOverlays::Kind kind)
    {
        page->curve()->repaint();
        const QImage image = page->curve()->grab().toImage();
        return testing::pixelsNear(image, CurveOverlays::colour(kind));
    }

    std::vector<double> predicted()
    {
        return CurveOverlays::instance().levels(CurveOverlays::Kind::Predicted, ResponseCache::freqGainPairs());
    }

    std::unique_ptr<EqualizerPage> page;
};

// Each overlay is drawn while its switch is on, and only for an output with a measurement.
TEST_F(CurveOverlaysTest, EachOverlayIsSwitchedOnItsOwn)
{
    using Kind = CurveOverlays::Kind;
    for (const Kind kind : {Kind::Measured, Kind::Predicted, Kind::Target}) {
        CheckButton* button = page->overlayButton(static_cast<int>(kind));
        EXPECT_TRUE(button->isChecked());
        EXPECT_FALSE(button->accessibleName().isEmpty());
        button->click();
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(CurveOverlays::instance().shown(kind));
    }
    for (const Kind kind : {Kind::Measured, Kind::Predicted, Kind::Target})
        EXPECT_EQ(pixelsOf(kind), 0) << static_cast<int>(kind);
    // One at a time: the prediction of a flat output lies on the measurement.
    for (const Kind kind : {Kind::Measured, Kind::Predicted, Kind::Target}) {
        page->overlayButton(static_cast<int>(kind))->click();
        EXPECT_GT(pixelsOf(kind), 100) << static_cast<int>(kind);
        page->overlayButton(static_cast<int>(kind))->click();
    }
    for (const Kind kind : {Kind::Measured, Kind::Predicted, Kind::Target})
        page->overlayButton(static_cast<int>(kind))->click();
    Selection::selectOutput(1); // no measurement there: nothing is drawn for it
    EXPECT_EQ(pixelsOf(Kind::Measured), 0);
    EXPECT_EQ(pixelsOf(Kind::Target), 0);
}

// The prediction is the measurement (moved to the target's level) through the
// output's curve and volume, and follows the curve during a drag.
TEST_F(CurveOverlaysTest, ThePredictionFollowsTheCurveAndTheVolume)
{
    const std::vector<double> measured =
        CurveOverlays::instance().levels(CurveOverlays::Kind::Measured, ResponseCache::freqGainPairs());
    const std::vector<double> target =
        CurveOverlays::instance().levels(CurveOverlays::Kind::Target, ResponseCache::freqGainPairs());
    const std::vector<double>& grid = CurveGrid::frequencies();
    // Over the level range the measurement's mean meets the target's.
    double difference = 0.0;
    int counted = 0;
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (grid[i] >= 200.0 && grid[i] <= 2000.0) {
            difference += measured[i] - target[i];
            ++counted;
        }
    EXPECT_NEAR(difference / counted, 0.0, 1e-9);
    // A flat output predicts the measurement (the curve's levels are kept in single precision).
    const std::vector<double> flat = predicted();
    ASSERT_EQ(flat.size(), measured.size());
    for (std::size_t i = 0; i < flat.size(); ++i)
        ASSERT_NEAR(flat[i], measured[i], 1e-4) << i;

    Volume::setOutput(0, -3.0);
    const std::vector<double> quieter = predicted();
    EXPECT_NEAR(quieter[500] - measured[500], -3.0, 1e-4);

    // A band dragged up: the prediction rises at its frequency before the button is released.
    page->curve()->repaint();
    QPoint from;
    for (const BandMarker& marker : EqualizerCurvePainter::bandMarkers)
        if (marker.band == 12)
            from = marker.position.toPoint();
    ASSERT_FALSE(from.isNull());
    QTest::mousePress(page->curve(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(page->curve(), from - QPoint(0, 12 * step));
    const double bandHz = DataCenter::activeMode.equalizers[0][12].frequency;
    ASSERT_GT(DataCenter::activeMode.equalizers[0][12].gain, 0);
    std::size_t at = 0;
    while (at + 1 < grid.size() && grid[at] < bandHz)
        ++at;
    const std::vector<double> during = predicted();
    EXPECT_NEAR(during[at] - quieter[at], ResponseCache::freqGainPairs()[at].gain, 1e-4);
    EXPECT_GT(during[at] - quieter[at], 1.0);
    QTest::mouseRelease(page->curve(), Qt::LeftButton, {}, from - QPoint(0, 48));
}

// After a fit is applied the target is drawn where the fit put it: the
// prediction lies on it as closely as the fit said, whether the installer had
// the target aligned with the measurement or not; placing the target again
// gives the level back to the installer, and the fit's level survives a restart.
TEST_F(CurveOverlaysTest, AfterAFitThePredictionLiesOnTheTargetAtTheFitsLevel)
{
    const std::vector<double>& grid = CurveGrid::frequencies();
    const auto levels = [](CurveOverlays::Kind kind) {
        return CurveOverlays::instance().levels(kind, ResponseCache::freqGainPairs());
    };
    for (const bool aligned : {true, false}) {
        MeasurementLibrary::setLevelAlignment(aligned, 200.0, 2000.0);
        const std::vector<double> placed = levels(CurveOverlays::Kind::Target);
        AutoEqPanel panel;
        panel.maxBoostBox()->setValue(aligned ? 0.0 : 3.0);
        panel.proposeButton()->click();
        ASSERT_TRUE(panel.proposal());
        const AutoEqResult fit = *panel.proposal();
        panel.applyButton()->click();
        ASSERT_EQ(MeasurementLibrary::instance().entry(0)->fitLevelDb, fit.levelDb);

        const std::vector<double> target = levels(CurveOverlays::Kind::Target);
        const std::vector<double> prediction = predicted();
        double sum = 0.0;
        int count = 0;
        for (std::size_t i = 0; i < grid.size(); ++i)
            if (grid[i] >= fit.lowHz && grid[i] <= fit.highHz) {
                sum += std::pow(prediction[i] - target[i], 2.0);
                ++count;
            }
        EXPECT_NEAR(std::sqrt(sum / count), fit.rmsAfter, 0.02) << (aligned ? "aligned" : "not aligned");

        // The installer places the target again: it is drawn where they put it.
        MeasurementLibrary::setLevelAlignment(aligned, 200.0, 2000.0);
        EXPECT_FALSE(MeasurementLibrary::instance().entry(0)->fitLevelDb);
        EXPECT_EQ(levels(CurveOverlays::Kind::Target), placed);
    }
    ASSERT_TRUE(MeasurementLibrary::setFitLevel(0, -2.5));
    EXPECT_FALSE(MeasurementLibrary::setFitLevel(1, -2.5)); // no measurement there
    MeasurementLibrary::open(libraryFolder);
    EXPECT_EQ(MeasurementLibrary::instance().entry(0)->fitLevelDb, -2.5);
}

// Undo and redo go through the history, not through the page: the curve and
// the predicted line follow them at once, as they follow the page's own edits.
TEST_F(CurveOverlaysTest, UndoAndRedoRedrawTheCurveAndThePredictionAtOnce)
{
    DataCenter::activeMode.crossOvers[0].highFrequency = 200;
    CrossOver::notify();
    // The curve draws output 0's response as the store gives it (computed
    // apart from the cache), and the prediction is the measurement through it.
    const auto truth = [] { return ResponseCache::responseOf(0); };
    const auto expectShown = [&](const std::vector<double>& response, const char* when) {
        const FrequencyGainPoints points = page->curve()->points();
        ASSERT_EQ(points.size(), response.size()) << when;
        for (std::size_t i = 0; i < response.size(); ++i)
            ASSERT_NEAR(points[i].gain, response[i], 1e-6) << when << " at " << points[i].frequency << " Hz";
        CurveOverlays& overlays = CurveOverlays::instance();
        const std::vector<double> measured = overlays.levels(CurveOverlays::Kind::Measured, points);
        const std::vector<double> prediction = overlays.levels(CurveOverlays::Kind::Predicted, points);
        ASSERT_EQ(prediction.size(), response.size()) << when;
        for (std::size_t i = 0; i < response.size(); ++i)
            ASSERT_NEAR(prediction[i], measured[i] + response[i], 1e-4) << when << " at " << i;
    };
    FilterListPanel filterList;
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a band's gain",
         [&] {
             EntryField* field = page->gainBox(12)->field();
             field->setFocus();
             QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(field, QStringLiteral("6"));
             page->setFocus(); // the focus leaves: the box commits
         }},
        {"a crossover slope",
         [&] {
             SelectorBox* list = page->highSlopeList();
             ASSERT_TRUE(list->choose(list->findText(QStringLiteral("-24dB"))));
         }},
        {"an applied filter list",
         [&] {
             dialogs.openPath = writeFile(QStringLiteral("list.txt"), "Filter 1: ON PK Fc 63 Hz Gain -6.5 dB Q 4.0\n"
                                                                       "Filter 2: ON PK Fc 2500 Hz Gain 4.25 dB Q 1.4\n");
             filterList.importButton()->click();
             ASSERT_TRUE(filterList.applyButton()->hasAction());
             filterList.applyButton()->click();
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        const std::vector<double> before = truth();
        expectShown(before, "before the edit");
        edit.edit();
        const std::vector<double> after = truth();
        ASSERT_NE(after, before) << "the edit changed nothing";
        expectShown(after, "after the edit");

        ASSERT_TRUE(HistoryReplay::undo());
        ASSERT_EQ(truth(), before);
        expectShown(before, "after undo");

        ASSERT_TRUE(HistoryReplay::redo());
        ASSERT_EQ(truth(), after);
        expectShown(after, "after redo");
    }
}

} // namespace
} // namespace korvell
