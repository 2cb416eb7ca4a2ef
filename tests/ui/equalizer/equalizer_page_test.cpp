/*
 * Drives the equalizer page with synthetic mouse, wheel and key events and checks the places where
 * an edit has to arrive: the stored mode in DataCenter, the page's boxes, the painted curve and
 * the commands written to the device. Mouse tests aim at marker positions left behind by painting,
 * so a page has to be shown and painted before a marker can be looked up. Writes are held back for
 * a while, so tests that look at raw frames move the fake clock and flush before they read them.
 * The store, the curve cache, the markers and the overlay switches are static and outlive a page,
 * which is why the fixture clears what it can at both ends of a test. Stored gains and volumes are
 * in hundredths of a decibel, stored Q values in tenths, frequencies in whole hertz.
 */
#include "ui/pages/equalizer/equalizer_page.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/curve/response_cache.h"
#include "core/history/history.h"
#include "core/localization/app_localizations.h"
#include "core/models/cross_over.h"
#include "core/models/device.h"
#include "core/models/equalizer.h"
#include "core/models/history_replay.h"
#include "core/models/keyed_debouncer.h"
#include "core/models/mute.h"
#include "core/models/selection.h"
#include "core/models/volume.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "core/util/listener_handle.h"
#include "support/core/host_fixture.h"
#include "support/qt/image_difference.h"
#include "ui/home/page_area.h"
#include "ui/home/selector_box.h"
#include "ui/pages/equalizer/band_column.h"
#include "ui/pages/equalizer/output_chip.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/output_curve_overlays.h"
#include "ui/pages/equalizer/output_strip.h"
#include "ui/pages/equalizer/plot_geometry.h"
#include "ui/pages/equalizer/reset_dialog.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/filter_box.h"
#include "ui/widgets/frequency_box.h"
#include "ui/widgets/gain_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/material_icons.h"
#include "ui/widgets/output_volume_box.h"
#include "ui/widgets/q_value_box.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace korvell {
namespace {

// Command codes in the form sentCodes() reports them. The tests compare whole lists, so the order
// and the number of commands count as well as the codes.
constexpr int kGainCode = 224;      // one band's gain
constexpr int kFrequencyCode = 226; // one band's frequency
constexpr int kQValueCode = 225;    // one band's Q

// Sends one move with the left button held straight to the widget. QTest::mouseMove() takes no
// keyboard modifiers, which the Shift test needs. sendEvent() returns after the handler has run,
// so the caller can read the store at once.
void sendMove(QWidget* widget, QPoint position, Qt::KeyboardModifiers modifiers)
{
    // In a move event the changed button is NoButton; the held one belongs in the buttons
    // argument. Without LeftButton there the move would be a hover, not part of a drag.
    QMouseEvent event(QEvent::MouseMove, QPointF(position), widget->mapToGlobal(QPointF(position)), Qt::NoButton,
                      Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Turns the wheel vertically at a position of the widget. The delta is Qt's angle delta, where 120
// is one notch of an ordinary wheel and 60 half a notch; positive means away from the user.
void sendWheel(QWidget* widget, QPoint position, int delta)
{
    QWheelEvent event(QPointF(position), widget->mapToGlobal(QPointF(position)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}
constexpr int kChannelGainCode = 64; // + channel: all gains of a channel
constexpr int kCrossOverCode = 81;

// Owns the page under test and turns band numbers into pointer positions and stored values. A test
// that needs the page to start with certain data writes it to the store before showPage(); a later
// direct write shows only after a notification.
class EqualizerPageTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // A write left pending by an earlier test would otherwise go out at this test's first
        // flush and appear in its list of commands.
        KeyedDebouncer::cancelAllPending();
        ResponseCache::reset();
        EqualizerCurvePainter::bandMarkers.clear();
        connectDevice();
    }
    void TearDown() override
    {
        // The page goes first: it listens to the store and the bus, so while it lives a change to
        // the shared state below could still make it redraw and fill the cache or the markers
        // again.
        page.reset();
        // The overlay choice is kept outside the page and taken over by the next one, so a switch
        // left on would draw extra curves in the following test.
        OutputCurveOverlays::instance().setPairShown(false);
        OutputCurveOverlays::instance().setOthersShown(false);
        EqualizerCurvePainter::bandMarkers.clear();
        ResponseCache::reset();
        KeyedDebouncer::cancelAllPending();
        HostFixture::TearDown();
    }

    // Replaces any page shown before: the new page is built first and the old one destroyed by the
    // assignment, so for a moment both exist. A failed wait leaves only this helper; the calling
    // test runs on.
    void showPage()
    {
        page = std::make_unique<EqualizerPage>();
        page->resize(1280, 470);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // repaint() paints before it returns, so the markers read by markerOf() belong to this
        // page at this size.
        page->curve()->repaint();
    }

    EqualizerCurve* curve() const { return page->curve(); }

    // Finds a marker by its band number, not by its place in the list, and gives its position in
    // the curve's coordinates as of the last paint. After a band has moved it must be asked again.
    // A band without a marker records a failure and yields (0, 0), so the test continues but
    // cannot pass.
    QPoint markerOf(int band) const
    {
        for (const BandMarker& marker : EqualizerCurvePainter::bandMarkers)
            if (marker.band == band)
                return marker.position.toPoint();
        ADD_FAILURE() << "no marker for band " << band;
        return {};
    }

    // Presses on a marker, moves along path (past the drag threshold) and keeps the button down.
    void dragWithoutRelease(QPoint from, const std::vector<QPoint>& path)
    {
        // Positions are relative to the curve and may lie outside it: a y of -80 is 80 pixels
        // above its top edge. The caller has to send the release itself.
        QTest::mousePress(curve(), Qt::LeftButton, {}, from);
        for (const QPoint& point : path) {
            QTest::mouseMove(curve(), point);
            // Painting after each step keeps the markers and the readout in line with the pointer,
            // where an update would otherwise wait for the event loop.
            curve()->repaint();
        }
    }

    // Reads the store, not the page. The result is a reference into the live mode, so it follows
    // later edits; a test that compares before and after has to copy it, as the Escape and undo
    // tests do.
    static const EqualizerModel& band(int channel, int index)
    {
        return DataCenter::activeMode.equalizers[static_cast<std::size_t>(channel)][static_cast<std::size_t>(index)];
    }

    // Edits a field the way a user does: focus, select everything, type, leave. The page must be
    // shown, and the value counts as entered only after the last step.
    void commitText(QWidget* field, const QString& text)
    {
        field->setFocus();
        // Selecting the old text first makes the typed characters replace it; otherwise "-6" would
        // be inserted into something like "0.00".
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        page->linkedButton()->setFocus(); // the focus leaves: the box commits
    }

    // Null until showPage() and after a reset, so curve() and commitText() may only be used in
    // between.
    std::unique_ptr<EqualizerPage> page;
};

// The focused box loses the focus while the page is torn down: that commits nothing and sends nothing.
TEST_F(EqualizerPageTest, DestroyingThePageWhileAGainIsTypedChangesNothing)
{
    showPage();
    EntryField* field = page->gainBox(3)->field();
    field->setFocus(Qt::OtherFocusReason);
    // Focus can arrive with a delay from the window system. Keys typed before that would not test
    // a box that is being edited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("5"));
    // The digit stands alone, so it replaced the text shown before. The box now holds an entry
    // that has not been committed.
    ASSERT_EQ(field->text(), QStringLiteral("5"));
    // Whatever the focus change itself committed is sent before the teardown.
    clock.advance(std::chrono::seconds(1));
    flushWrites();
    // Only the difference from this count matters, so whatever was sent up to here does not
    // disturb the check.
    const std::size_t sentBefore = writtenFrames().size();

    page.reset();
    // Had the loss of focus during destruction committed the entry, the store would hold 500 here,
    // the typed 5 dB in hundredths.
    EXPECT_EQ(DataCenter::activeMode.equalizers[0][3].gain, 0);
    // A command queued during the teardown would still be waiting, so the clock has to move on and
    // the writes be flushed before the frames are counted again.
    clock.advance(std::chrono::seconds(1));
    flushWrites();
    EXPECT_EQ(writtenFrames().size(), sentBefore);
}

// Notes the area of every paint a widget gets.
class PaintedAreas : public QObject {
public:
    // The filter sees the event before the widget does. Returning false passes it on, so the
    // widget still paints; returning true would swallow the paint and leave the plot stale.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            areas.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    // Oldest first, so back() is the latest paint.
    std::vector<QRegion> areas;
};

// A drag movement repaints only what it changed: the screen must then show
// exactly what a paint of the whole plot shows, movement after movement.
TEST_F(EqualizerPageTest, ADragRepaintsWhatItChangedAndTheScreenShowsTheWholePlot)
{
    // This test hosts its page in a PageArea and leaves the fixture's page null, so curve() and
    // showPage() cannot be used here.
    PageArea area;
    auto* shown = new EqualizerPage;
    area.addWidget(shown);
    area.resize(1280, 470);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QApplication::processEvents();
    EqualizerCurve* plot = shown->curve();
    // Brings the markers up to date while the filter is not yet installed, so that this full paint
    // is not noted.
    plot->repaint();
    PaintedAreas painted;
    plot->installEventFilter(&painted);

    const QPoint from = markerOf(17);
    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    // Offsets from the press point, not from one another. The fifth and the sixth differ by one
    // pixel in each direction, which makes the last movement the small one checked at the end.
    const QPoint steps[] = {{30, -10}, {60, -25}, {90, -40}, {40, 30}, {-80, 20}, {-81, 21}};
    for (const QPoint& step : steps) {
        QTest::mouseMove(plot, from + step);
        // The repaint is left to the event loop. A forced repaint() as in dragWithoutRelease()
        // would paint the whole plot after each step and cover up any part the drag forgot to
        // update.
        QApplication::processEvents();
        QApplication::processEvents();
        // grabWindow() counts from the corner of the window it is given, here the area, so the
        // plot's origin has to be mapped into it.
        const QPoint at = plot->mapTo(&area, QPoint(0, 0));
        const QImage onScreen =
            area.screen()->grabWindow(area.winId(), at.x(), at.y(), plot->width(), plot->height()).toImage();
        // Where the line moved by at most a hundredth of a pixel the screen may
        // keep it; both lines lie within the tenth of a pixel the line is
        // thinned to, a few levels on its antialiased edge. A stale marker,
        // readout or piece of line differs by a hundred levels and more.
        plot->removeEventFilter(&painted);
        // grab() paints the whole plot afresh, which is the reference picture. The filter is off
        // meanwhile, because that full paint would otherwise be noted as if the drag had caused
        // it.
        EXPECT_LE(testing::largestChannelDifference(onScreen, plot->grab().toImage()), 12)
            << step.x() << "," << step.y();
        plot->installEventFilter(&painted);
    }
    plot->removeEventFilter(&painted);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, from + steps[5]);
    ASSERT_FALSE(painted.areas.empty());
    // The last, one-pixel movement changed a narrow part of the plot.
    const QRect last = painted.areas.back().boundingRect();
    // A repaint of the whole plot would have the full width here and fail.
    EXPECT_LT(last.width(), plot->width() / 2);
}

// The pointer ends 80 pixels above the curve, so the gain stops at the top of the range, +10 dB or
// 1000 in the store, while the 40 pixels to the right raise the frequency. The path's first point
// gets past the drag threshold.
TEST_F(EqualizerPageTest, DragAboveThePlotStoresTheTopAndSendsOnceOnRelease)
{
    showPage();
    const QPoint start = markerOf(3);
    const int startFrequency = band(0, 3).frequency;
    dragWithoutRelease(start, {QPoint(start.x() + 30, start.y() - 20), QPoint(start.x() + 40, -80)});
    EXPECT_EQ(band(0, 3).gain, 1000);
    EXPECT_GT(band(0, 3).frequency, startFrequency);
    // The boxes and the curve follow every movement, the DSP hears nothing yet.
    EXPECT_EQ(page->gainBox(3)->text(), QStringLiteral("10.00"));
    EXPECT_EQ(page->frequencyBox(3)->text(), QString::number(band(0, 3).frequency));
    // The write is held back by the drag itself and not only by a delay: no command may appear
    // before the button goes up.
    EXPECT_TRUE(sentCodes().empty());

    QTest::mouseRelease(curve(), Qt::LeftButton, {}, QPoint(start.x() + 40, -80));
    // Two movements changed both values twice, yet one command for each value goes out, the gain
    // before the frequency.
    EXPECT_EQ(sentCodes(), std::vector<int>({kGainCode, kFrequencyCode}));
}

// A drag movement changes gain and frequency together: the store notifies once
// per movement, naming the band, and only that band's column is written again.
TEST_F(EqualizerPageTest, EachDragMovementNotifiesOnceForTheDraggedBand)
{
    showPage();
    std::vector<int> notified;
    // The listener stays registered as long as this handle lives. The vector is declared first and
    // so destroyed last, which keeps the captured reference valid until the handle is gone.
    const ListenerHandle counter =
        Equalizer::instance().addListener([&] { notified.push_back(Equalizer::instance().changedBand()); });
    // A stored value the boxes do not show yet: a full redraw would write it.
    DataCenter::activeMode.equalizers[0][9].gain = -700;
    const QPoint start = markerOf(3);
    dragWithoutRelease(start, {QPoint(start.x() + 30, start.y() - 20), QPoint(start.x() + 50, start.y() - 30)});
    // Two movements, two entries: a notification for gain and another for frequency would give
    // four.
    EXPECT_EQ(notified, std::vector<int>({3, 3}));
    EXPECT_EQ(page->gainBox(3)->text(), QString::number(band(0, 3).gain / 100.0, 'f', 2));
    EXPECT_EQ(page->frequencyBox(3)->text(), QString::number(band(0, 3).frequency));
    // The store already holds -700 for band 9. The old text shows that its column was not written
    // during the drag.
    EXPECT_EQ(page->gainBox(9)->text(), QStringLiteral("0.00"));

    // Any other notification redraws every column.
    Equalizer::notify();
    // -1 stands for a notification that names no single band.
    EXPECT_EQ(notified.back(), -1);
    EXPECT_EQ(page->gainBox(9)->text(), QStringLiteral("-7.00"));
    QTest::mouseRelease(curve(), Qt::LeftButton);
}

// With Shift held the band follows a quarter of the pointer's movement, from
// wherever it was when Shift went down; released, it follows fully again.
TEST_F(EqualizerPageTest, ShiftDragsAtAQuarterOfThePointersSpeed)
{
    showPage();
    const QPoint start = markerOf(3);
    // Maps between pixels and values at the curve's present size, so it can only be built once the
    // page has been shown and laid out.
    const PlotGeometry plot{QSizeF(curve()->size())};
    // Works out what the store must hold for a band at this point. The gain goes to the nearest
    // quarter decibel and is kept within -30 to +10 dB, then counted in hundredths: -3.1 dB is
    // -12.4 quarters, rounds to -12 and is stored as -300. The frequency is kept within 20 to
    // 20000 Hz.
    const auto expectAt = [&](QPointF point) {
        const double gain = std::clamp(std::round(plot.gainAt(point.y()) / 0.25) * 0.25, -30.0, 10.0);
        EXPECT_EQ(band(0, 3).gain, std::lround(gain * 100));
        EXPECT_EQ(band(0, 3).frequency, std::clamp(plot.frequencyAt(point.x()), 20, 20000));
    };
    QTest::mousePress(curve(), Qt::LeftButton, {}, start);
    // Past the drag threshold first, diagonally (no axis lock).
    sendMove(curve(), start + QPoint(12, -8), Qt::NoModifier);
    // Without Shift the band sits exactly under the pointer.
    expectAt(start + QPoint(12, -8));
    sendMove(curve(), start + QPoint(52, -48), Qt::ShiftModifier);
    // The pointer moved by (40, -40) since the last position; a quarter of that is (10, -10),
    // added to (12, -8).
    expectAt(QPointF(start) + QPointF(22, -18));
    sendMove(curve(), start + QPoint(72, -48), Qt::NoModifier);
    // The last 20 pixels count in full, from 22 to 42. The band keeps the 30 pixels it fell behind
    // during Shift and does not jump back under the pointer.
    expectAt(QPointF(start) + QPointF(42, -18));
    QTest::mouseRelease(curve(), Qt::LeftButton, {}, start + QPoint(72, -48));
    EXPECT_EQ(sentCodes(), std::vector<int>({kGainCode, kFrequencyCode}));
}

// A double-click on a marker takes the band back to 0 dB through the gain
// editor: one gain command, the frequency stays and is not sent.
TEST_F(EqualizerPageTest, DoubleClickOnAMarkerSetsItsGainToZero)
{
    // Stored before the page is shown, so the marker is painted at +6 dB and looked up there.
    DataCenter::activeMode.equalizers[0][3].gain = 600;
    DataCenter::activeMode.equalizers[0][3].valid = 1;
    showPage();
    const int frequency = band(0, 3).frequency;
    // QTest::mouseDClick() also sends the presses and releases that surround a double-click. These
    // must not start a drag or send a command of their own.
    QTest::mouseDClick(curve(), Qt::LeftButton, {}, markerOf(3));
    EXPECT_EQ(band(0, 3).gain, 0);
    EXPECT_EQ(band(0, 3).frequency, frequency);
    EXPECT_EQ(page->gainBox(3)->text(), QStringLiteral("0.00"));
    EXPECT_EQ(sentCodes(), std::vector<int>({kGainCode}));

    // Away from the markers it does nothing.
    QTest::mouseDClick(curve(), Qt::LeftButton, {}, QPoint(3, 3));
    // The gain command read above is gone from the list: a call reports what was sent since the
    // previous one. Other tests rely on this too when they check step by step.
    EXPECT_TRUE(sentCodes().empty());
}

// The wheel over a marker steps that band's Q by 0.1 a notch, within the
// range of the Q box; over a band the device does not offer, nothing happens.
TEST_F(EqualizerPageTest, TheWheelOverAMarkerStepsItsQ)
{
    // One round of wheel turns on band 3: the stored Q at the start, the angle deltas in the order
    // they are sent, the Q expected afterwards and whether a command may go out.
    struct Case {
        int startQ;          // stored, Q x 10
        std::vector<int> deltas;
        int expectedQ;
        bool sent;
    };
    const std::vector<Case> cases = {
        {10, {120, 120}, 12, true},     // two notches up
        {10, {-120}, 9, true},          // one down
        {10, {60, 60}, 11, true},       // two half notches make one
        {100, {120}, 100, false},       // the top of the range
        {1, {-120}, 1, false},          // the bottom
        {120, {120}, 120, false},       // a device's value above the range is not raised further
        {120, {-120}, 100, true},       // but a step down brings it into the range
    };
    for (const Case& c : cases) {
        // Each round starts from the default store, so neither the Q nor the selection of the
        // previous round carries over. The Q has to be stored before the page is made.
        DataCenter::restoreDefaults();
        Selection::reset();
        DataCenter::activeMode.equalizers[0][3].qValue = c.startQ;
        showPage();
        for (const int delta : c.deltas)
            sendWheel(curve(), markerOf(3), delta);
        EXPECT_EQ(band(0, 3).qValue, c.expectedQ) << c.startQ << " " << c.deltas.front();
        // The first round turns two notches but expects one Q command, so quick steps on the same
        // band are merged before they are written.
        EXPECT_EQ(sentCodes(), c.sent ? std::vector<int>({kQValueCode}) : std::vector<int>()) << c.startQ;
    }

    DataCenter::restoreDefaults();
    Selection::reset();
    DataCenter::eqBandCount = 31; // band 8 is missing from this layout
    showPage();
    const int before = band(0, 8).qValue;
    // The missing band still has a marker, otherwise markerOf() would fail. The wheel does land on
    // it and has to be refused.
    sendWheel(curve(), markerOf(8), 120);
    EXPECT_EQ(band(0, 8).qValue, before);
    EXPECT_TRUE(sentCodes().empty());
}

// The band last clicked or typed is the selected one, ringed on the curve;
// the arrow keys nudge it through the editors and never past the ranges.
TEST_F(EqualizerPageTest, ArrowKeysNudgeTheSelectedBand)
{
    DataCenter::activeMode.equalizers[0][3].frequency = 1000;
    // One quarter decibel below the top, so that the first Up reaches +10 dB exactly and the
    // second one has nowhere to go.
    DataCenter::activeMode.equalizers[0][3].gain = 975;
    DataCenter::activeMode.equalizers[0][3].valid = 1;
    showPage();
    // -1 means that no band is selected, the state of a new page.
    EXPECT_EQ(curve()->selectedBand(), -1);
    QTest::keyClick(curve(), Qt::Key_Right); // nothing selected: nothing moves
    EXPECT_EQ(band(0, 3).frequency, 1000);

    QTest::mouseClick(curve(), Qt::LeftButton, {}, markerOf(3));
    EXPECT_EQ(curve()->selectedBand(), 3);
    EXPECT_EQ(curve()->painter().selectedBand(), 3);
    EXPECT_TRUE(sentCodes().empty()) << "a click sends nothing";

    QTest::keyClick(curve(), Qt::Key_Right);
    EXPECT_EQ(band(0, 3).frequency, 1059); // 1000 · 2^(1/12)
    QTest::keyClick(curve(), Qt::Key_Left);
    QTest::keyClick(curve(), Qt::Key_Left);
    // A step starts from the stored whole number, not from an exact semitone grid: 1059 divided by
    // 2^(1/12) is 999.56, stored as 1000, and the second Left gives 943.87, stored as 944.
    EXPECT_EQ(band(0, 3).frequency, 944);
    QTest::keyClick(curve(), Qt::Key_Up);
    EXPECT_EQ(band(0, 3).gain, 1000);
    // Three changes of the frequency come out as one command, followed by the one for the gain.
    EXPECT_EQ(sentCodes(), std::vector<int>({kFrequencyCode, kGainCode})); // in the order they were changed
    QTest::keyClick(curve(), Qt::Key_Up); // at +10 dB: refused, nothing sent
    EXPECT_EQ(band(0, 3).gain, 1000);
    QTest::keyClick(curve(), Qt::Key_Down);
    EXPECT_EQ(band(0, 3).gain, 975);
    // The single gain command belongs to the Down key; the refused Up before it left nothing
    // behind.
    EXPECT_EQ(sentCodes(), std::vector<int>({kGainCode}));
    EXPECT_EQ(page->gainBox(3)->text(), QStringLiteral("9.75"));

    // Typing into another band's box selects that band.
    commitText(page->gainBox(12)->field(), QStringLiteral("2"));
    EXPECT_EQ(curve()->selectedBand(), 12);
}

// The selected band (clicked, typed or dragged) is highlighted in the band
// table too; a click on a column outside its fields (its number, its units) or
// into one of its fields selects the band on the curve. Picking sends nothing.
TEST_F(EqualizerPageTest, TheSelectedBandIsHighlightedInTheTableAndAColumnClickSelectsIt)
{
    DataCenter::eqBandCount = 31; // band 8 is missing from this layout
    showPage();
    // Collects every highlighted column, so a column that stays highlighted after the selection
    // has moved on fails the test as well.
    const auto selectedColumns = [&] {
        std::vector<int> selected;
        for (int band = 0; band < kBandCount; ++band)
            if (page->bandColumn(band)->isSelected())
                selected.push_back(band);
        return selected;
    };
    EXPECT_TRUE(selectedColumns().empty());

    QTest::mouseClick(page->bandColumn(7), Qt::LeftButton, {}, page->bandColumn(7)->headerRect().center());
    EXPECT_EQ(curve()->selectedBand(), 7);
    EXPECT_EQ(selectedColumns(), std::vector<int>({7}));

    // The "Hz" under the frequency field.
    FrequencyBox* frequency = page->frequencyBox(9);
    // The click is sent to the column and not to the box, so the point near the box's lower edge
    // has to be mapped into the column's coordinates.
    QTest::mouseClick(page->bandColumn(9), Qt::LeftButton, {},
                      frequency->mapTo(page->bandColumn(9), QPoint(frequency->width() / 2, frequency->height() - 3)));
    EXPECT_EQ(curve()->selectedBand(), 9);
    EXPECT_EQ(selectedColumns(), std::vector<int>({9}));

    QTest::mouseClick(page->qValueBox(20)->field(), Qt::LeftButton);
    EXPECT_EQ(curve()->selectedBand(), 20);
    EXPECT_EQ(selectedColumns(), std::vector<int>({20}));

    // A band the device lacks is not picked.
    QTest::mouseClick(page->bandColumn(8), Qt::LeftButton, {}, page->bandColumn(8)->headerRect().center());
    // The click on band 8 neither selects it nor clears the selection made before.
    EXPECT_EQ(curve()->selectedBand(), 20);
    EXPECT_TRUE(sentCodes().empty());

    // Typing into a box selects its band, in the table as on the curve.
    commitText(page->gainBox(12)->field(), QStringLiteral("2"));
    EXPECT_EQ(curve()->selectedBand(), 12);
    EXPECT_EQ(selectedColumns(), std::vector<int>({12}));

    // So does dragging a marker.
    const QPoint start = markerOf(3);
    // The path is a single move, long enough to begin a drag; dragging alone, without a click or
    // typing, is enough to select band 3.
    dragWithoutRelease(start, {start + QPoint(20, -30)});
    QTest::mouseRelease(curve(), Qt::LeftButton, {}, start + QPoint(20, -30));
    EXPECT_EQ(selectedColumns(), std::vector<int>({3}));

    // The highlighted column is tinted amber where the others show the page.
    const auto amberPixels = [&](int band) {
        // Counts pixels that are strong in red and green and weak in blue. The thresholds are
        // loose, so the tint may vary a little, but a column that merely shows the page background
        // must count zero.
        const QImage image = page->bandColumn(band)->grab().toImage();
        int amber = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The conditional binds more loosely than the comparisons and &&, so the whole
                // test decides between adding 1 and 0.
                amber += pixel.red() > 150 && pixel.green() > 100 && pixel.blue() < 80 ? 1 : 0;
            }
        return amber;
    };
    EXPECT_GT(amberPixels(3), 40);
    EXPECT_EQ(amberPixels(4), 0);
}

// Each row of the band table (and the row of output volumes) shows one text
// size, at which the longest value of its kind fits whole: no box shrinks its
// own text for a long value, nor for what is being typed.
TEST_F(EqualizerPageTest, EachRowOfBoxesShowsOneTextSizeAtWhichEveryValueFits)
{
    // Stores the longest text of each kind before the page is shown: "-30.00" for a gain, "20000"
    // for a frequency, a Q of 100 tenths and "-20.00" for a volume.
    auto& bands = DataCenter::activeMode.equalizers[0];
    bands[0].gain = -3000;
    bands[0].valid = 1;
    bands[1].gain = 1000;
    bands[2].gain = 0;
    bands[35].frequency = 20000;
    bands[0].frequency = 20;
    bands[4].qValue = 100;
    DataCenter::activeMode.volumes[3] = -2000;
    showPage();
    // Checks one row: the fields must share a font size, and each text must fit between its
    // margins at that size. A set of sizes with one element means that they agree.
    const auto expectOneSize = [](const std::vector<EntryField*>& row, const char* name) {
        std::set<int> sizes;
        for (EntryField* field : row) {
            sizes.insert(field->font().pixelSize());
            // The line edit keeps 2 px either side of the text.
            const int room = field->width() - field->textMargins().left() - field->textMargins().right() - 4;
            EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(field->text()), room)
                << name << " " << field->text().toStdString();
        }
        EXPECT_EQ(sizes.size(), 1u) << name;
        // The lower limit keeps the row from passing by shrinking to something unreadable. It also
        // catches a font set in points, for which pixelSize() returns -1.
        EXPECT_GE(*sizes.begin(), 8) << name;
    };
    std::vector<EntryField*> gains, frequencies, qs, volumes;
    for (int band = 0; band < kBandCount; ++band) {
        gains.push_back(page->gainBox(band)->field());
        frequencies.push_back(page->frequencyBox(band)->field());
        qs.push_back(page->qValueBox(band)->field());
    }
    for (int output = 0; output < kOutputCount; ++output)
        volumes.push_back(page->outputStrip(output)->volumeBox()->field());
    EXPECT_EQ(gains[0]->text(), QStringLiteral("-30.00"));
    EXPECT_EQ(frequencies[35]->text(), QStringLiteral("20000"));
    EXPECT_EQ(volumes[3]->text(), QStringLiteral("-20.00"));
    expectOneSize(gains, "gain");
    expectOneSize(frequencies, "frequency");
    expectOneSize(qs, "Q");
    expectOneSize(volumes, "volume");

    // Typing a long text keeps the size.
    const int before = gains[2]->font().pixelSize();
    gains[2]->setFocus();
    // The typed text is longer than the longest value the row was sized for. It may be cut off
    // while it is being typed, but the field must not change its font.
    QTest::keyClicks(gains[2], QStringLiteral("-12.5555"));
    EXPECT_EQ(gains[2]->font().pixelSize(), before);
    page->linkedButton()->setFocus();
}

// PAIR draws the curve of the pair's other output, ALL OUTPUTS the curves of
// all other outputs, each where that curve is; a change of another output
// shows at the next paint, and the choice stays for a page made later.
TEST_F(EqualizerPageTest, TheOverlaySwitchesDrawThePairsAndTheOtherOutputsCurves)
{
    auto& store = DataCenter::activeMode.equalizers;
    // The values are in the order valid, gain, frequency, Q. Different frequencies and depths keep
    // the two dips apart, so each can be checked at its own place.
    store[1][3] = {1, -2000, 1000, 20}; // output 1, the pair of output 0: a -20 dB dip at 1 kHz
    store[6][3] = {1, -1500, 300, 20};  // output 6: a -15 dB dip at 300 Hz
    // Makes a taller page than showPage() and does not paint it; grab() below does that. It is
    // called again later to check that a new page takes over the switches.
    const auto show = [&] {
        page = std::make_unique<EqualizerPage>();
        page->resize(1280, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    };
    show();
    const auto grab = [&] {
        curve()->repaint();
        return curve()->grab().toImage();
    };
    const PlotGeometry plot{QSizeF(curve()->size())};
    // The lowest point of the dip in pixels: the spot where the curve of output 1 must pass once
    // it is drawn.
    const QPoint pairDip = QPointF(plot.x(1000), plot.y(-20)).toPoint();
    const QPoint otherDip = QPointF(plot.x(300), plot.y(-15)).toPoint();
    // Counts violet pixels in a square of 7 by 7 around the point. The line is thin and
    // antialiased and its position rounded, so testing a single pixel could miss it. Violet here
    // means strong blue, some red, and green at least 16 levels below blue.
    const auto violetAround = [](const QImage& image, QPoint centre) {
        int count = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy) {
                const QColor pixel = image.pixelColor(centre + QPoint(dx, dy));
                count += pixel.blue() > 140 && pixel.red() > 100 && pixel.green() + 15 < pixel.blue() ? 1 : 0;
            }
        return count;
    };
    // Counts differing pixels in the same square. It compares with the picture without overlays,
    // so it finds a curve whatever its colour.
    const auto changedAround = [](const QImage& a, const QImage& b, QPoint centre) {
        int count = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy)
                count += a.pixel(centre + QPoint(dx, dy)) != b.pixel(centre + QPoint(dx, dy)) ? 1 : 0;
        return count;
    };
    const QImage plain = grab();
    EXPECT_EQ(violetAround(plain, pairDip), 0);

    QTest::mouseClick(page->pairCurveButton(), Qt::LeftButton);
    EXPECT_TRUE(page->pairCurveButton()->isChecked());
    const QImage withPair = grab();
    EXPECT_GT(violetAround(withPair, pairDip), 2);
    // With PAIR alone, output 6 must not be drawn: the place of its dip is still identical to the
    // plain picture.
    EXPECT_EQ(changedAround(plain, withPair, otherDip), 0);

    QTest::mouseClick(page->otherCurvesButton(), Qt::LeftButton);
    EXPECT_TRUE(page->otherCurvesButton()->isChecked());
    const QImage withAll = grab();
    EXPECT_GT(changedAround(plain, withAll, otherDip), 2);
    EXPECT_GT(violetAround(withAll, pairDip), 2);

    // Output 6 changes (another page, a preset): its curve moves with it.
    store[6][3].frequency = 3000;
    Equalizer::notify();
    const QImage moved = grab();
    // Zero differences at 300 Hz means that the old curve is gone completely, not merely joined by
    // a new one at 3000 Hz.
    EXPECT_EQ(changedAround(plain, moved, otherDip), 0);
    EXPECT_GT(changedAround(plain, moved, QPointF(plot.x(3000), plot.y(-15)).toPoint()), 2);

    // Kept while the program runs.
    page.reset();
    show();
    EXPECT_TRUE(page->pairCurveButton()->isChecked());
    EXPECT_TRUE(page->otherCurvesButton()->isChecked());
    EXPECT_GT(violetAround(grab(), pairDip), 2);

    QTest::mouseClick(page->pairCurveButton(), Qt::LeftButton);
    QTest::mouseClick(page->otherCurvesButton(), Qt::LeftButton);
    // Switching off has to reach the shared state and not only the button, since a later page
    // reads it from there.
    EXPECT_FALSE(OutputCurveOverlays::instance().pairShown());
    EXPECT_FALSE(OutputCurveOverlays::instance().othersShown());
    EXPECT_EQ(violetAround(grab(), pairDip), 0);
}

// Uses no fixture, because the text is built from the four arguments alone. Bands are counted from
// 1, so index 19 reads "Band 20". Gains carry a sign, even zero, and at least one decimal, with a
// second one only where it is needed: "+0.0", but "-0.25".
TEST(EqualizerCurveReadout, NamesTheBandAndItsValuesWithUnitsInBothLanguages)
{
    struct Case {
        int band;
        int frequency;
        double gain;
        double q;
        const char* english;
    };
    const std::vector<Case> cases = {
        {19, 1641, 8.5, 7.0, "Band 20 · 1641 Hz · +8.5 dB · Q 7.0"},
        {0, 20, -0.25, 0.1, "Band 1 · 20 Hz · -0.25 dB · Q 0.1"},
        {35, 20000, 0.0, 10.0, "Band 36 · 20000 Hz · +0.0 dB · Q 10.0"},
        {4, 100, -30.0, 1.4, "Band 5 · 100 Hz · -30.0 dB · Q 1.4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqualizerCurvePainter::readoutText(c.band, c.frequency, c.gain, c.q), QString::fromUtf8(c.english));
    // The language is shared by the whole program and has to be set back below. The checks in
    // between are EXPECT and not ASSERT, so a failure cannot skip that.
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    EXPECT_EQ(EqualizerCurvePainter::readoutText(19, 1641, 8.5, 7.0),
              QString::fromUtf8("频段 20 · 1641 Hz · +8.5 dB · Q 7.0"));
    AppLocalizations::setActive(AppLocalizations::Form::English);
}

// While a band is dragged the curve shows its stored values beside the pointer;
// the readout goes with the end of the drag.
TEST_F(EqualizerPageTest, ADragShowsAReadoutOfTheStoredValues)
{
    showPage();
    const QPoint start = markerOf(3);
    dragWithoutRelease(start, {QPoint(start.x() + 30, start.y() - 20)});
    // A reference into the store, so the readout is compared with what is stored now, after
    // rounding, and not with the raw pointer position.
    const EqualizerModel& dragged = band(0, 3);
    EXPECT_EQ(curve()->painter().dragReadout(),
              EqualizerCurvePainter::readoutText(3, dragged.frequency, dragged.gain / 100.0, dragged.qValue / 10.0));
    EXPECT_TRUE(curve()->painter().dragReadout().startsWith(QStringLiteral("Band 4 · ")));
    QTest::mouseRelease(curve(), Qt::LeftButton, {}, QPoint(start.x() + 30, start.y() - 20));
    EXPECT_TRUE(curve()->painter().dragReadout().isEmpty());
}

// The counterpart at the other corner: 40 pixels left of the curve and 60 below it, the values
// stop at 20 Hz and -30 dB, stored as -3000. The release at the same point must not change them.
TEST_F(EqualizerPageTest, DragBelowAndLeftOfThePlotClampsToTheAxes)
{
    showPage();
    const QPoint start = markerOf(10);
    dragWithoutRelease(start, {QPoint(start.x() - 30, start.y() + 30), QPoint(-40, curve()->height() + 60)});
    QTest::mouseRelease(curve(), Qt::LeftButton, {}, QPoint(-40, curve()->height() + 60));
    EXPECT_EQ(band(0, 10).gain, -3000);
    EXPECT_EQ(band(0, 10).frequency, 20);
    EXPECT_EQ(sentCodes(), std::vector<int>({kGainCode, kFrequencyCode}));
}

TEST_F(EqualizerPageTest, DragQuantisesToQuarterDecibels)
{
    showPage();
    const QPoint start = markerOf(20);
    const PlotGeometry plot{QSizeF(curve()->size())};
    // Aim between two quarters: -3.1 dB is stored as -3.00 dB.
    dragWithoutRelease(start, {QPoint(start.x(), start.y() + 30),
                               QPoint(start.x(), static_cast<int>(std::lround(plot.y(-3.1))))});
    // The pointer can only stand on whole pixels, so the gain under it is near -3.1 dB but not
    // exactly that. The expected value is therefore worked out from the gain the curve reports,
    // before rounding to quarters.
    const double reported = curve()->dragGain();
    EXPECT_EQ(band(0, 20).gain, static_cast<int>(std::lround(std::round(reported / 0.25) * 25)));
    // In C++ the remainder of a negative number is negative or zero, so comparing with zero also
    // works for gains below 0 dB.
    EXPECT_EQ(band(0, 20).gain % 25, 0);
    QTest::mouseRelease(curve(), Qt::LeftButton);
}

TEST_F(EqualizerPageTest, ClickOnAMarkerChangesAndSendsNothing)
{
    showPage();
    // A copy of the whole mode, so a change to any other band, output or volume would be noticed
    // too.
    const ModeModel before = DataCenter::activeMode;
    QTest::mouseClick(curve(), Qt::LeftButton, {}, markerOf(5));
    EXPECT_EQ(DataCenter::activeMode, before);
    EXPECT_TRUE(sentCodes().empty());
}

// Outputs 4 and 5 form a pair, an even one and the one after it. Output 3 is the neighbour on the
// other side and must stay untouched, both in the store and in the marking of its chip.
TEST_F(EqualizerPageTest, LinkedEditsChangeBothOutputsOfThePair)
{
    Selection::selectOutput(4);
    showPage();
    QTest::mouseClick(page->linkedButton(), Qt::LeftButton);
    EXPECT_TRUE(Selection::instance().linkedSwitch());
    EXPECT_TRUE(page->linkedButton()->isChecked());
    commitText(page->gainBox(2)->field(), QStringLiteral("-6"));
    EXPECT_EQ(band(4, 2).gain, -600);
    EXPECT_EQ(band(5, 2).gain, -600);
    EXPECT_EQ(band(3, 2).gain, 0);
    EXPECT_TRUE(page->outputStrip(4)->chip()->isEdited());
    EXPECT_TRUE(page->outputStrip(5)->chip()->isEdited());
    EXPECT_FALSE(page->outputStrip(3)->chip()->isEdited());
}

// With forceLinked set, the click leaves the user's own switch off, yet the button stays checked
// and the edit still reaches outputs 4 and 5. What counts for editing is therefore not the switch
// alone.
TEST_F(EqualizerPageTest, ForceLinkedKeepsTheButtonCheckedAndEditsThePair)
{
    DataCenter::forceLinked = true;
    Selection::selectOutput(4);
    showPage();
    EXPECT_TRUE(page->linkedButton()->isChecked());
    QTest::mouseClick(page->linkedButton(), Qt::LeftButton);
    EXPECT_FALSE(Selection::instance().linkedSwitch());
    EXPECT_TRUE(page->linkedButton()->isChecked());
    commitText(page->frequencyBox(7)->field(), QStringLiteral("4321"));
    EXPECT_EQ(band(4, 7).frequency, 4321);
    EXPECT_EQ(band(5, 7).frequency, 4321);
    EXPECT_TRUE(page->outputStrip(5)->chip()->isEdited());
}

TEST_F(EqualizerPageTest, SelectingAnOddOutputWhileLinkedEditsItAndTheOneBefore)
{
    Selection::setLinked(true);
    DataCenter::activeMode.equalizers[7][0].gain = -450;
    showPage();
    QTest::mouseClick(page->outputStrip(7)->chip(), Qt::LeftButton);
    EXPECT_EQ(Selection::instance().output(), 7);
    // The chosen output comes first and its partner second. The boxes show the chosen one, hence
    // output 7's -4.50 and not output 6's value.
    EXPECT_EQ(Selection::instance().outputs(), std::vector<int>({7, 6}));
    EXPECT_EQ(page->gainBox(0)->text(), QStringLiteral("-4.50"));
    EXPECT_FALSE(page->outputStrip(0)->chip()->isEdited());
    EXPECT_TRUE(page->outputStrip(6)->chip()->isEdited());
}

TEST_F(EqualizerPageTest, ResetOnALinkedPairClearsBothAndSendsTwoChannelGainCommands)
{
    Selection::setLinked(true);
    Selection::selectOutput(2);
    // Channels 2 and 3 are the linked pair; channel 4 gets the same values as a control, to show
    // that the reset stops at the pair.
    for (const int channel : {2, 3, 4})
        for (auto& b : DataCenter::activeMode.equalizers[static_cast<std::size_t>(channel)]) {
            b.gain = 300;
            b.valid = 1;
            b.frequency = 1234;
        }
    showPage();

    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    auto* dialog = page->findChild<ResetDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The dialog is still looked at after it has been closed, so it must not be destroyed directly
    // in the click.
    EXPECT_TRUE(dialog->isFinished());
    for (int b = 0; b < kBandCount; ++b) {
        for (const int channel : {2, 3}) {
            EXPECT_EQ(band(channel, b).gain, 0);
            EXPECT_EQ(band(channel, b).valid, 0);
            // The reset takes back gain and valid but leaves the frequency the user chose.
            EXPECT_EQ(band(channel, b).frequency, 1234);
        }
        EXPECT_EQ(band(4, b).gain, 300);
    }
    // One command per channel, 66 and 67, instead of one for each of the 36 bands.
    EXPECT_EQ(sentCodes(), std::vector<int>({kChannelGainCode + 2, kChannelGainCode + 3}));
    EXPECT_EQ(page->gainBox(0)->text(), QStringLiteral("0.00"));
}

TEST_F(EqualizerPageTest, ResetCancelChangesNothing)
{
    DataCenter::activeMode.equalizers[0][4].gain = 300;
    showPage();
    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    auto* dialog = page->findChild<ResetDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isFinished());
    EXPECT_EQ(band(0, 4).gain, 300);
    EXPECT_TRUE(sentCodes().empty());
}

TEST_F(EqualizerPageTest, SteepestSlopeIsSentAsMinus48AndDrawnWithOrderEight)
{
    DataCenter::activeMode.crossOvers[0].highFrequency = 200;
    showPage();
    SelectorBox* list = page->highSlopeList();
    // findText() returns -1 when the entry is absent, which the assertion below turns into a clear
    // failure before the index is used.
    const int index = list->findText(QStringLiteral("-48dB"));
    ASSERT_GE(index, 0);
    ASSERT_TRUE(list->choose(index));
    EXPECT_EQ(DataCenter::activeMode.crossOvers[0].highSlope, -48);
    // A copy, so the points stay those of this choice even if the cache is filled again later.
    const std::vector<FreqGain> drawn = ResponseCache::freqGainPairs();

    // The function is called on the spot: it waits out the delay, flushes and hands over the
    // frames.
    const auto frames = [&] {
        clock.advance(std::chrono::milliseconds(100));
        flushWrites();
        return writtenFrames();
    }();
    ASSERT_EQ(frames.size(), 1u);
    // The second byte of a frame is the command code.
    EXPECT_EQ(frames[0].at(1), kCrossOverCode);
    // The slope travels as a signed byte: -48 is 0xD0.
    EXPECT_NE(std::find(frames[0].begin(), frames[0].end(), 0xD0), frames[0].end());

    // Drawn with its real order 8: an octave below the corner the response is
    // down by about 48 dB, where an order-4 curve shows 24.
    const FreqGain octaveBelow = *std::min_element(drawn.begin(), drawn.end(), [](const FreqGain& x, const FreqGain& y) {
        return std::abs(x.frequency - 100.0) < std::abs(y.frequency - 100.0);
    });
    // The formula of a digital Butterworth high-pass, with frequencies warped by the tangent. An
    // octave below the corner the ratio is close to 0.5; with order 8 the power is -16, so
    // 10·log10(1 + 65536) gives about 48.2 dB of loss. Order 4 would use -8 and give about 24.1
    // dB.
    const double ratio = std::tan(3.141592653589793 * octaveBelow.frequency / 176400.0) /
                         std::tan(3.141592653589793 * 200.0 / 176400.0);
    EXPECT_NEAR(octaveBelow.gain, -10.0 * std::log10(1.0 + std::pow(ratio, -16.0)), 0.01);
    EXPECT_LT(octaveBelow.gain, -47.0);
}

TEST_F(EqualizerPageTest, BandsMissingFromThe31BandLayoutCannotBeChanged)
{
    DataCenter::eqBandCount = 31;
    showPage();
    for (int b = 0; b < kBandCount; ++b) {
        // Indices counted from 0. These five are the difference between the full 36 bands and the
        // 31 of this layout.
        const bool missing = b == 1 || b == 8 || b == 15 || b == 29 || b == 30;
        EXPECT_EQ(page->gainBox(b)->isEnabled(), !missing) << b;
        EXPECT_EQ(page->frequencyBox(b)->isEnabled(), !missing) << b;
        EXPECT_EQ(page->qValueBox(b)->isEnabled(), !missing) << b;
    }
    const ModeModel before = DataCenter::activeMode;
    const QPoint start = markerOf(8);
    // The drag starts on a marker that is painted although its band is missing, so refusing it is
    // up to the curve and not to a lack of something to grab.
    dragWithoutRelease(start, {QPoint(start.x() + 30, start.y() - 30), QPoint(start.x() + 60, start.y() - 60)});
    QTest::mouseRelease(curve(), Qt::LeftButton);
    EXPECT_EQ(DataCenter::activeMode, before);
    EXPECT_TRUE(sentCodes().empty());
}

TEST_F(EqualizerPageTest, TypedGainMovesTheCurveAtTheBandsFrequency)
{
    showPage();
    // The frequency is committed first, so that the gain is then raised at 1000 Hz and the peak
    // can be looked for there.
    commitText(page->frequencyBox(12)->field(), QStringLiteral("1000"));
    commitText(page->gainBox(12)->field(), QStringLiteral("6"));
    EXPECT_EQ(band(0, 12).gain, 600);
    const auto& points = ResponseCache::freqGainPairs();
    const auto peak = std::max_element(points.begin(), points.end(),
                                       [](const FreqGain& a, const FreqGain& b) { return a.gain < b.gain; });
    EXPECT_NEAR(peak->gain, 6.0, 0.05);
    // The curve is computed at separate points, so its highest one may lie a few hertz beside the
    // band's frequency.
    EXPECT_NEAR(peak->frequency, 1000.0, 15.0);
}

TEST_F(EqualizerPageTest, DataUpdatedRereadsTheStoreAndTheCurve)
{
    showPage();
    ConsoleCapture console;
    // Written straight to the store without a notification: the page can learn of it only through
    // the topic published below.
    DataCenter::activeMode.equalizers[0][0].gain = -900;
    DataCenter::activeMode.crossOvers[0].lowFrequency = 5000;
    TopicBus::instance().publish(topics::kDataUpdated, 0);
    EXPECT_TRUE(console.contains("*** topicDataUpdated"));
    EXPECT_EQ(page->gainBox(0)->text(), QStringLiteral("-9.00"));
    EXPECT_EQ(page->lowFrequencyBox()->text(), QStringLiteral("5000"));
    const auto& points = ResponseCache::freqGainPairs();
    // Reached only if the curve was computed again with band 0's -9 dB; the boxes alone could be
    // right while the curve was still the old one.
    EXPECT_LT(points.front().gain, -8.0);
}

// Solo on output 5 mutes the others and opens output 5. A double-click on the solo button of yet
// another output ends it for the whole row: it clears the solo and also the mute that was set by
// hand on output 3.
TEST_F(EqualizerPageTest, MuteSoloAndAllPlay)
{
    showPage();
    QTest::mouseClick(page->outputStrip(3)->muteButton(), Qt::LeftButton);
    EXPECT_EQ(DataCenter::mutes[3], 1);
    QTest::mouseClick(page->outputStrip(5)->soloButton(), Qt::LeftButton);
    EXPECT_TRUE(DataCenter::solos[5]);
    EXPECT_EQ(DataCenter::mutes[0], 1);
    EXPECT_EQ(DataCenter::mutes[5], 0);
    QTest::mouseDClick(page->outputStrip(9)->soloButton(), Qt::LeftButton);
    for (int output = 0; output < kOutputCount; ++output) {
        EXPECT_EQ(DataCenter::mutes[static_cast<std::size_t>(output)], 0) << output;
        EXPECT_FALSE(DataCenter::solos[static_cast<std::size_t>(output)]) << output;
    }
}

TEST_F(EqualizerPageTest, VolumeBoxSetsTheOutputVolume)
{
    showPage();
    commitText(page->outputStrip(6)->volumeBox()->field(), QStringLiteral("-3.3"));
    // Volumes are kept in quarter decibels: -3.3 dB is -13.2 quarters, rounds to -13 and is stored
    // as -325.
    EXPECT_EQ(DataCenter::activeMode.volumes[6], -325);
    EXPECT_EQ(sentCodes(), std::vector<int>({16 + 6}));
}

// Output 6's volume command: code 16 + 6, one signed byte of quarter decibels.
Bytes volumeFrame(int quarters)
{
    // The conversion keeps the low eight bits, which is the two's complement form of a negative
    // number: -13 becomes 0xF3, while 80 stays 0x50.
    const auto value = static_cast<std::uint8_t>(quarters);
    return Bytes{0xEE, 16 + 6, 0x01, value, value};
}

// One round on output 6's volume box: the stored value, the user's gesture, the exact frames
// expected and the value left in the store. An empty list of frames means that the gesture must
// send nothing.
struct VolumeEntryCase {
    const char* name;
    int storedHundredths; // as the device left it
    std::function<void(OutputVolumeBox*)> act;
    std::vector<Bytes> frames;
    int storedAfter;
};

// Enters a text with the keyboard alone; it is the Tab, by moving the focus away, that commits it.
void typeAndTab(OutputVolumeBox* box, const QString& typed)
{
    box->field()->setFocus();
    QTest::keyClicks(box->field(), typed); // the whole text is selected: typing replaces it
    QTest::keyClick(box->field(), Qt::Key_Tab);
}

// Turns the wheel at the middle of the widget, so no painted position is needed as with the
// markers.
void wheelOver(QWidget* target, int angle)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// The two sides of the rule: a gesture that changes nothing sends nothing, even when the stored
// value lies outside the box's range, as 2500 does. A real change goes out in quarters: 100 is 4
// quarters, so one notch gives 5 or 3, stored as 125 or 75, and a typed 35 is limited to +20 dB,
// which is 80 quarters.
TEST_F(EqualizerPageTest, TheVolumeBoxSendsOnlyWhatTheUserChanged)
{
    const std::vector<VolumeEntryCase> cases = {
        {"emptied", 100,
         [](OutputVolumeBox* box) {
             box->field()->setFocus();
             QTest::keyClick(box->field(), Qt::Key_Backspace);
             QTest::keyClick(box->field(), Qt::Key_Tab);
         },
         {}, 100},
        {"a letter over the selection", 100, [](OutputVolumeBox* box) { typeAndTab(box, "q"); }, {}, 100},
        {"the same value typed", 100, [](OutputVolumeBox* box) { typeAndTab(box, "1.0"); }, {}, 100},
        {"above the range", 100, [](OutputVolumeBox* box) { typeAndTab(box, "35"); }, {volumeFrame(80)}, 2000},
        {"a device value beyond +20 tabbed through", 2500,
         [](OutputVolumeBox* box) {
             box->field()->setFocus();
             QTest::keyClick(box->field(), Qt::Key_Tab);
         },
         {}, 2500},
        {"the wheel away from the user", 100, [](OutputVolumeBox* box) { wheelOver(box, 120); }, {volumeFrame(5)},
         125},
        {"the wheel towards the user", 100, [](OutputVolumeBox* box) { wheelOver(box, -120); }, {volumeFrame(3)},
         75},
        {"a sideways scroll", 100,
         [](OutputVolumeBox* box) {
             const QPointF at(box->width() / 2.0, box->height() / 2.0);
             // Only the horizontal part of the angle is set. The vertical part is 0 and must not
             // be taken for a step in either direction.
             QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(box, &event);
         },
         {}, 100},
        {"the wheel away at the top", 2000, [](OutputVolumeBox* box) { wheelOver(box, 120); }, {}, 2000},
    };
    showPage();
    for (const VolumeEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        DataCenter::activeMode.volumes[6] = c.storedHundredths;
        // The direct write above has to be announced, or the box would still show and edit the
        // value of the previous round.
        Volume::notify();
        platform.clearRecords();
        OutputVolumeBox* box = page->outputStrip(6)->volumeBox();
        c.act(box);
        clock.advance(std::chrono::milliseconds(100));
        flushWrites();
        EXPECT_EQ(writtenFrames(), c.frames);
        EXPECT_EQ(DataCenter::activeMode.volumes[6], c.storedAfter);
        // Takes the focus out of the box before the next round stores its value, so an edit still
        // open cannot be committed over it. Whatever this causes is flushed and cleared below.
        page->linkedButton()->setFocus();
        clock.advance(std::chrono::milliseconds(100));
        flushWrites();
        platform.clearRecords();
    }
}

TEST_F(EqualizerPageTest, SoloSwitchedOffPutsBackTheMutesOfBefore)
{
    showPage();
    QTest::mouseClick(page->outputStrip(3)->muteButton(), Qt::LeftButton);
    // Sends the mute of output 3 and drops its record, so the count below contains only what the
    // solo causes.
    clock.advance(std::chrono::milliseconds(100));
    flushWrites();
    platform.clearRecords();
    QTest::mouseClick(page->outputStrip(5)->soloButton(), Qt::LeftButton);
    clock.advance(std::chrono::milliseconds(100));
    flushWrites();
    EXPECT_EQ(writtenFrames().size(), 15u); // 14 playing outputs muted, then 5 unmuted
    platform.clearRecords();

    QTest::mouseClick(page->outputStrip(5)->soloButton(), Qt::LeftButton);
    clock.advance(std::chrono::milliseconds(100));
    flushWrites();
    std::vector<Bytes> expected;
    for (int output = 0; output < kOutputCount; ++output) {
        if (output == 3 || output == 5)
            continue; // 3 stays muted, 5 already plays
        const auto o = static_cast<std::uint8_t>(output);
        // The bytes after the length are the output's number and 0x00 for playing. The frames are
        // compared in order, so the outputs have to be opened from the lowest to the highest.
        expected.push_back(Bytes{0xEE, 0x03, 0x02, o, 0x00, o});
    }
    EXPECT_EQ(writtenFrames(), expected);
    for (int output = 0; output < kOutputCount; ++output)
        EXPECT_EQ(DataCenter::mutes[static_cast<std::size_t>(output)], output == 3 ? 1 : 0) << output;
    EXPECT_FALSE(DataCenter::solos[5]);
}

TEST_F(EqualizerPageTest, ResetConfirmationNamesTheOutputsEnterConfirmsEscapeCancelsAndTheFocusReturns)
{
    showPage();
    DataCenter::outputNames[0] = "Tweeter L";
    Device::notify();
    // setGain() takes decibels, so 3.0 is stored as 300. Its command is flushed and cleared below,
    // because the test later expects to see nothing but the reset.
    Equalizer::setGain({0}, 4, 3.0);
    clock.advance(std::chrono::milliseconds(100));
    flushWrites();
    platform.clearRecords();
    page->resetButton()->setFocus();

    QTest::keyClick(page->resetButton(), Qt::Key_Space);
    auto* dialog = page->findChild<ResetDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Reset all 36 bands of Tweeter L to 0 dB?"));
    // The key goes to whatever has the focus, as it would for a user. This works only if the
    // opened dialog has taken the focus from the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isFinished());
    EXPECT_EQ(band(0, 4).gain, 300);
    // The focus has to come back to the button that opened the dialog, or the keyboard user would
    // lose the place; the next Space relies on it as well.
    EXPECT_EQ(QApplication::focusWidget(), page->resetButton());
    EXPECT_TRUE(sentCodes().empty());

    QTest::keyClick(page->resetButton(), Qt::Key_Space);
    dialog = nullptr;
    // The cancelled dialog may still be a child of the page, so a plain findChild() could return
    // it. The search takes the one that is not finished.
    for (auto* open : page->findChildren<ResetDialog*>())
        if (!open->isFinished())
            dialog = open;
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isFinished());
    EXPECT_EQ(band(0, 4).gain, 0);
    EXPECT_EQ(QApplication::focusWidget(), page->resetButton());
    EXPECT_EQ(sentCodes(), std::vector<int>({kChannelGainCode + 0}));
}

TEST_F(EqualizerPageTest, PageStopsListeningWhenDestroyed)
{
    // The counts before the page exists are the baseline, since other parts of the program may
    // listen as well.
    const auto subscribers = TopicBus::instance().subscriberCount(topics::kDataUpdated);
    const auto equalizerListeners = Equalizer::instance().listenerCount();
    const auto crossOverListeners = CrossOver::instance().listenerCount();
    showPage();
    EXPECT_EQ(TopicBus::instance().subscriberCount(topics::kDataUpdated), subscribers + 1);
    // For the equalizer the number of listeners is left open, as parts of the page may listen on
    // their own. What matters is that the count returns to the baseline below.
    EXPECT_GT(Equalizer::instance().listenerCount(), equalizerListeners);
    page.reset();
    EXPECT_EQ(TopicBus::instance().subscriberCount(topics::kDataUpdated), subscribers);
    EXPECT_EQ(Equalizer::instance().listenerCount(), equalizerListeners);
    EXPECT_EQ(CrossOver::instance().listenerCount(), crossOverListeners);
    TopicBus::instance().publish(topics::kDataUpdated, 0); // reaches no dead page
}

TEST_F(EqualizerPageTest, EscapeDuringADragPutsTheBandBackSendsNothingAndLeavesNoStep)
{
    showPage();
    // Starts with an empty history, so that canUndo() at the end can only be true because of this
    // drag.
    History::reset(History::ResetReason::Download);
    const EqualizerModel before = band(0, 3);
    const QPoint start = markerOf(3);
    dragWithoutRelease(start, {QPoint(start.x() + 30, start.y() - 20), QPoint(start.x() + 50, start.y() - 40)});
    // Makes sure that the drag has really changed the band; otherwise the comparison after Escape
    // would prove nothing.
    ASSERT_NE(band(0, 3), before);
    QTest::keyClick(curve(), Qt::Key_Escape);
    EXPECT_EQ(band(0, 3), before);
    EXPECT_EQ(curve()->draggedBand(), -1);
    // The button is still down for the user after Escape. The remaining moves and the release must
    // not pick the band up again.
    QTest::mouseMove(curve(), QPoint(start.x() + 80, start.y() - 60));
    QTest::mouseRelease(curve(), Qt::LeftButton, {}, QPoint(start.x() + 80, start.y() - 60));
    EXPECT_EQ(band(0, 3), before) << "the rest of the gesture moves nothing";
    EXPECT_TRUE(sentCodes().empty());
    EXPECT_FALSE(History::canUndo());
}

TEST_F(EqualizerPageTest, AWholeDragIsOneStepThatUndoSendsBack)
{
    showPage();
    History::reset(History::ResetReason::Download);
    const EqualizerModel before = band(0, 3);
    const QPoint start = markerOf(3);
    dragWithoutRelease(start, {QPoint(start.x() + 30, start.y() - 20)});
    clock.advance(std::chrono::milliseconds(1500)); // a pause in the drag does not split it
    QTest::mouseMove(curve(), QPoint(start.x() + 60, start.y() - 50));
    QTest::mouseRelease(curve(), Qt::LeftButton, {}, QPoint(start.x() + 60, start.y() - 50));
    EXPECT_EQ(sentCodes(), std::vector<int>({kGainCode, kFrequencyCode}));
    // The drag changed gain and frequency over several moves and across a pause of 1.5 seconds,
    // yet it counts as a single step.
    ASSERT_EQ(History::undoCount(), 1u);

    ASSERT_TRUE(HistoryReplay::undo());
    EXPECT_EQ(band(0, 3), before);
    EXPECT_EQ(page->gainBox(3)->text(), QStringLiteral("0.00"));
    // Undo sends both values back in the reverse order of the release: the frequency first, then
    // the gain.
    EXPECT_EQ(sentCodes(), std::vector<int>({kFrequencyCode, kGainCode}));
}

TEST_F(EqualizerPageTest, ChipsShareOneTextSizeAndANameTooLongShowsWholeInItsTooltip)
{
    // Ten of the widest letters make the name too long for a chip, which forces the shared text
    // size down.
    Device::instance().setOutputName(6, "WWWWWWWWWW");
    showPage();
    const int size = page->outputStrip(0)->chip()->textPixelSize();
    for (int output = 0; output < kOutputCount; ++output)
        EXPECT_EQ(page->outputStrip(output)->chip()->textPixelSize(), size) << output;
    EXPECT_EQ(page->outputStrip(6)->chip()->toolTip(), QStringLiteral("WWWWWWWWWW"));
    // Only a name that is cut off gets a tooltip; a name shown in full has none.
    EXPECT_TRUE(page->outputStrip(0)->chip()->toolTip().isEmpty());

    // A shorter name gives the whole row its larger size back.
    Device::instance().setOutputName(6, "Sub");
    // The size is read from output 0, whose own name never changed, so this shows that the row is
    // measured again as a whole.
    EXPECT_GT(page->outputStrip(0)->chip()->textPixelSize(), size);
    EXPECT_TRUE(page->outputStrip(6)->chip()->toolTip().isEmpty());
}

TEST_F(EqualizerPageTest, MuteAndSoloSayWhatTheyDoAndAMutedOutputLooksUnlikeAnIdleSolo)
{
    showPage();
    OutputStrip* strip = page->outputStrip(3);
    // Kept as a copy, to be compared with the text after the click. A tooltip that stayed the same
    // would describe the wrong action.
    const QString playing = strip->muteButton()->toolTip();
    EXPECT_FALSE(playing.isEmpty());
    EXPECT_FALSE(strip->soloButton()->toolTip().isEmpty());
    QTest::mouseClick(strip->muteButton(), Qt::LeftButton);
    ASSERT_TRUE(Mute::instance().get(3));
    EXPECT_NE(strip->muteButton()->toolTip(), playing);
    EXPECT_NE(strip->muteButton()->color(), strip->soloButton()->color());
    EXPECT_NE(strip->muteButton()->color().alphaF(), strip->soloButton()->color().alphaF())
        << "one is a full-strength warning, the other a dim idle switch";
    // The two buttons have different types, and a braced list in a range loop needs a single one,
    // hence the casts to the common base.
    for (QWidget* control : {static_cast<QWidget*>(page->linkedButton()), static_cast<QWidget*>(page->resetButton())})
        EXPECT_FALSE(control->toolTip().isEmpty());

    // Solo, on or off, is never drawn crossed out like a muted output, and its glyph is in the font.
    const QFontMetrics icons(MaterialIcons::font(20));
    // The first pass looks at solo switched off, the click at its end switches it on for the
    // second pass, and the last click switches it off again.
    for (int press = 0; press < 2; ++press) {
        const char16_t glyph = strip->soloButton()->glyph();
        EXPECT_NE(glyph, MaterialIcons::kMusicOff);
        EXPECT_NE(glyph, MaterialIcons::kVolumeOff);
        EXPECT_NE(glyph, strip->muteButton()->glyph());
        // A glyph missing from the font would be drawn as an empty box, which comparing the codes
        // alone would not reveal.
        EXPECT_TRUE(icons.inFontUcs4(glyph));
        QTest::mouseClick(strip->soloButton(), Qt::LeftButton);
    }
}

} // namespace
} // namespace korvell
