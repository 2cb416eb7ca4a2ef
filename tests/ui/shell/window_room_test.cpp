/*
 * Builds the home screen at exact window sizes and checks that the EQ page, the command bar and
 * the value boxes over the curve have room. Tests call build() first; it shows the window, opens
 * the EQ page and repaints the curve. Painting fills the shared list of band markers, from which
 * the tests take the points to press, so a marker's place is current only after a repaint. Mouse
 * events go straight to the curve, in its own coordinates.
 */
#include "core/localization/app_localizations.h"
#include "core/store/data_center.h"
#include "ui/home/command_bar.h"
#include "ui/home/home_fixture.h"
#include "ui/home/page_area.h"
#include "ui/home/selector_box.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/equalizer_curve_painter.h"
#include "ui/pages/equalizer/equalizer_page.h"
#include "ui/pages/equalizer/plot_geometry.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace korvell {
namespace {

// The home screen in a window of a given size, laid out as the main window
// lays it out, with the EQ page shown.
class WindowRoomTest : public testing::UiHostFixture {
protected:
    // One test ends with Chinese active, and the language is shared by the whole process.
    void TearDown() override
    {
        AppLocalizations::setActive(AppLocalizations::Form::English);
        UiHostFixture::TearDown();
    }

    // The window must not have a layout yet, because Qt does not replace an existing one. A test
    // that builds twice makes a new window in between.
    void build(QSize size)
    {
        auto* layout = new QVBoxLayout(window.get());
        constexpr int border = MainWindow::kResizeBorder;
        layout->setContentsMargins(border, border, border, border);
        home = new MyHomePage(QStringLiteral("KORVELL"), window.get());
        layout->addWidget(home);
        window->resize(size);
        showWindow();
        QTest::mouseClick(home->commandBar()->pageButton(1), Qt::LeftButton);
        page = qobject_cast<EqualizerPage*>(home->page(1));
        ASSERT_NE(page, nullptr);
        QApplication::processEvents();
        page->curve()->repaint(); // places the markers
    }

    // If the band has no marker, a failure is recorded and the point (0, 0) returned, so the test
    // runs on with a place that means nothing.
    static QPoint markerOf(int band)
    {
        for (const BandMarker& marker : EqualizerCurvePainter::bandMarkers)
            if (marker.band == band)
                return marker.position.toPoint();
        ADD_FAILURE() << "no marker for band " << band;
        return {};
    }

    static int gain(int band) { return DataCenter::activeMode.equalizers[0][static_cast<std::size_t>(band)].gain; }

    // Null if the home screen holds no PageArea.
    QScrollArea* scroller() const
    {
        auto* area = home->findChild<PageArea*>();
        return area ? area->scrollerOf(page) : nullptr;
    }

    MyHomePage* home = nullptr;
    EqualizerPage* page = nullptr;
};

TEST_F(WindowRoomTest, AtTheDefaultSizeAVerticalDragMovesAtMostAQuarterDecibelPerTwoPixels)
{
    build(QSize(MainWindow::kDefaultWidth, MainWindow::kDefaultHeight));
    EqualizerCurve* curve = page->curve();
    const PlotGeometry plot{QSizeF(curve->size())};
    // 40 dB over at least 320 pixels is 8 pixels per dB, so 2 pixels are at most 0.25 dB, the 25
    // hundredths allowed per step below. Widget y grows downwards, hence bottom minus top.
    EXPECT_GE(plot.y(PlotGeometry::kBottomGain) - plot.y(PlotGeometry::kTopGain), 320.0)
        << "the plot's 40 dB take " << curve->height() << " px with its margins";

    const QPoint from = markerOf(19);
    QTest::mousePress(curve, Qt::LeftButton, {}, from);
    QPoint at = from - QPoint(0, 12); // past the drag threshold, straight up: the gain alone moves
    QTest::mouseMove(curve, at);
    ASSERT_EQ(curve->draggedBand(), 19);
    // Read after the first move, so the 12 pixels that got the drag going do not count towards a
    // step.
    int before = gain(19);
    const int start = before;
    for (int step = 0; step < 24; ++step) {
        at -= QPoint(0, 2);
        QTest::mouseMove(curve, at);
        EXPECT_LE(std::abs(gain(19) - before), 25) << "hundredths of a dB for 2 px at step " << step;
        before = gain(19);
    }
    QTest::mouseRelease(curve, Qt::LeftButton, {}, at);
    EXPECT_GT(gain(19), start) << "the drag moved the band";
    // 24 steps of at most 25 hundredths: 6 dB over 48 pixels.
    EXPECT_LE(gain(19) - start, 24 * 25);
}

TEST_F(WindowRoomTest, AtTheLeastSizeTheEqPageAndTheCommandBarFitTheWindowInBothLanguages)
{
    for (const auto form : {AppLocalizations::Form::English, AppLocalizations::Form::Chinese}) {
        AppLocalizations::setActive(form);
        // Replaces the window of the previous round and its whole content; home and page are stale
        // until build() sets them again. The language is set before, so the texts are laid out in
        // it from the start.
        window = std::make_unique<QWidget>();
        build(QSize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight));
        const char* language = form == AppLocalizations::Form::English ? "English" : "Chinese";
        ASSERT_NE(scroller(), nullptr);
        // A scroll bar whose maximum is 0 has nowhere to scroll, so the content fits.
        EXPECT_EQ(scroller()->horizontalScrollBar()->maximum(), 0) << language;
        EXPECT_EQ(scroller()->verticalScrollBar()->maximum(), 0) << language;
        EXPECT_GE(page->curve()->height(), 180) << language;

        CommandBar* bar = home->commandBar();
        std::vector<QWidget*> controls{bar->importButton(), bar->saveButton(), bar->sourceSelector(),
                                       bar->modeSelector(), bar->writeButton()};
        for (int i = 0; i < CommandBar::kPageCount; ++i)
            controls.push_back(bar->pageButton(i));
        for (std::size_t i = 0; i < controls.size(); ++i) {
            // geometry() is relative to the parent widget, so comparing it with the bar's
            // rectangle holds only for direct children of the bar.
            const QRect shown = controls[i]->geometry();
            EXPECT_TRUE(bar->rect().contains(shown)) << language << " " << controls[i]->objectName().toStdString();
            // A control narrower than its minimum hint would still be inside the bar but could cut
            // off its text.
            EXPECT_GE(shown.width(), controls[i]->minimumSizeHint().width())
                << language << " " << controls[i]->objectName().toStdString();
            // Starting at i + 1 compares each pair once and no control with itself.
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(shown.intersects(controls[j]->geometry()))
                    << language << " " << controls[i]->objectName().toStdString() << " overlaps "
                    << controls[j]->objectName().toStdString();
        }
    }
}

TEST_F(WindowRoomTest, TheDragReadoutAndTheHoveredValuesStayInsideThePlot)
{
    build(QSize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight));
    EqualizerCurve* curve = page->curve();
    const QRectF plot(QPointF(0, 0), QSizeF(curve->size()));
    // Up past the top edge, then also past the right edge: the readout sits beside the pointer.
    const QPoint from = markerOf(34);
    QTest::mousePress(curve, Qt::LeftButton, {}, from);
    // The first point only passes the drag threshold. The next ones go near the top edge, above
    // it, and out beyond the top right corner; the last returns just inside that corner.
    for (const QPoint& to : {from - QPoint(0, 12), QPoint(from.x(), 3), QPoint(from.x(), -40),
                             QPoint(curve->width() + 30, -40), QPoint(curve->width() - 2, 4)}) {
        QTest::mouseMove(curve, to);
        const QRectF readout = curve->painter().readoutBox(QSizeF(curve->size()));
        ASSERT_FALSE(readout.isEmpty());
        EXPECT_TRUE(plot.contains(readout)) << to.x() << "," << to.y();
        EXPECT_TRUE(curve->painter().dragReadout().contains(QStringLiteral(" dB")));
    }
    QTest::mouseRelease(curve, Qt::LeftButton, {}, QPoint(curve->width() - 2, 4));
    // 1000 hundredths are 10 dB: the pointer went above the plot, but the gain stops at the end of
    // the axis.
    EXPECT_EQ(gain(34), 1000) << "held on the top of the axis";

    // Left on the marker at the top right corner, the pointer shows the band's values with units.
    curve->repaint();
    // The drag moved the marker, so the repaint above is needed to find it at its new place. The
    // one below paints the hover box that is measured afterwards.
    QTest::mouseMove(curve, markerOf(34) + QPoint(1, 0));
    curve->repaint();
    ASSERT_EQ(curve->hoveredBand(), 34);
    const QRectF values = curve->painter().hoverBox(QSizeF(curve->size()));
    ASSERT_FALSE(values.isEmpty());
    EXPECT_TRUE(plot.contains(values));
}

} // namespace
} // namespace korvell
