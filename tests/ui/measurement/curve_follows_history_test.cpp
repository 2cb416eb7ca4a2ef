/*
 * Checks that the equalizer page stays in step with the store when an edit is made, undone and
 * redone. Three kinds of edit go through the widgets, while undo and redo are called on the
 * history directly. After each step the drawn curve and the predicted overlay are compared with a
 * response computed apart from the cache, so a stale cache or a missed redraw shows up as a
 * difference.
 */
#include "core/curve/response_cache.h"
#include "core/history/history.h"
#include "core/measurement/curve_grid.h"
#include "core/store/data_center.h"
#include "measurement_fixture.h"
#include "ui/home/selector_box.h"
#include "ui/pages/equalizer/curve_overlays.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/equalizer_page.h"
#include "ui/pages/measurement/filter_list_panel.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/gain_box.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace korvell {
namespace {

// 5 dB at 300 Hz, falling to 5/e or about 1.8 dB at 1.5 octaves away, near 849 Hz. measurementText
// adds its 80 dB, so the file peaks at about 85 dB.
double wideBump(double f) { return 5.0 * std::exp(-std::pow(std::log2(f / 300.0) / 1.5, 2.0)); }

// Undo and redo go through the history, not through the page: the curve and
// the predicted line must follow them as they follow the page's own edits.
class CurveFollowsHistoryTest : public MeasurementFixture {
protected:
    void SetUp() override
    {
        MeasurementFixture::SetUp();
        CurveOverlays::instance().setShown(CurveOverlays::Kind::Predicted, true);
        ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("m.txt"), measurementText(wideBump))));
        // Written straight to the store with no notification, which is enough because the page is
        // built afterwards. With a page already open, the write would need CrossOver::notify() to
        // reach it.
        DataCenter::activeMode.crossOvers[0].highFrequency = 200;
        page = std::make_unique<EqualizerPage>();
        page->resize(1280, 560);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void TearDown() override
    {
        // The page goes first, while the library, the cache and the history it draws from are
        // still those of the test.
        page.reset();
        MeasurementFixture::TearDown();
    }

    // Output 0's response as the store gives it, computed apart from the cache.
    static std::vector<double> truth() { return ResponseCache::responseOf(0); }

    // The curve draws what it was given, and the prediction is the measurement
    // through that response and the output's volume.
    void expectShown(const std::vector<double>& response, const char* when)
    {
        const FrequencyGainPoints points = page->curve()->points();
        // Guards the indexing below. A failed ASSERT leaves this helper but not the test that
        // called it.
        ASSERT_EQ(points.size(), response.size()) << when;
        for (std::size_t i = 0; i < response.size(); ++i)
            ASSERT_NEAR(points[i].gain, response[i], 1e-6) << when << " at " << points[i].frequency << " Hz";
        CurveOverlays& overlays = CurveOverlays::instance();
        const std::vector<double> measured = overlays.levels(CurveOverlays::Kind::Measured, points);
        const std::vector<double> predicted = overlays.levels(CurveOverlays::Kind::Predicted, points);
        ASSERT_EQ(predicted.size(), response.size()) << when;
        // No volume term is added, so this holds while output 0's volume contributes 0 dB. The
        // tolerance is wider than for the curve because the prediction is a sum taken from the
        // curve's points.
        for (std::size_t i = 0; i < response.size(); ++i)
            ASSERT_NEAR(predicted[i], measured[i] + response[i], 1e-4) << when << " at " << i;
    }

    std::unique_ptr<EqualizerPage> page;
};

TEST_F(CurveFollowsHistoryTest, UndoAndRedoRedrawTheCurveAndThePredictionAtOnce)
{
    FilterListPanel filterList;
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a band's gain",
         [&] {
             EntryField* field = page->gainBox(12)->field();
             field->setFocus();
             // Selects the old text, so that the typed 6 replaces it instead of being added to it.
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
    // Each round ends with a redo, so the edits pile up: the slope is changed with the band's gain
    // already in place, and the filter list is applied on top of both.
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        const std::vector<double> before = truth();
        expectShown(before, "before the edit");
        edit.edit();
        const std::vector<double> after = truth();
        // Without a real change, the undo and redo checks would pass even if neither did anything.
        ASSERT_NE(after, before) << "the edit changed nothing";
        expectShown(after, "after the edit");

        // One undo has to bring back the exact earlier response, so an edit recorded as two
        // history steps would fail here. No events are processed before the curve is read: the
        // redraw data must be ready when undo returns.
        ASSERT_TRUE(History::undo());
        ASSERT_EQ(truth(), before);
        expectShown(before, "after undo");

        ASSERT_TRUE(History::redo());
        ASSERT_EQ(truth(), after);
        expectShown(after, "after redo");
    }
}

} // namespace
} // namespace korvell
