#include "core/curve/response_cache.h"
#include "core/models/selection.h"
#include "core/store/data_center.h"
#include "core/models/keyed_debouncer.h"
#include "core/util/console.h"
#include "core/util/manual_clock.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/equalizer_curve_painter.h"
#include "ui/pages/equalizer/output_curve_overlays.h"
#include "ui/shell/application_style.h"

#include "shown_equalizer_page.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace korvell {
namespace {

QPointF markerOf(int band)
{
    for (const BandMarker& marker : EqualizerCurvePainter::bandMarkers)
        if (marker.band == band)
            return marker.position;
    return {};
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// One movement, back and forth over 40 pixels so that every movement changes
// gain and frequency, and the synchronous repaint of the whole page. Kept out of
// line so a profiler can count one call per movement.
[[gnu::noinline]] void dragStep(EqualizerPage* page, QWidget* curve, QPointF start, int i)
{
    const double offset = 20.0 + (i % 40);
    sendMouse(curve, QEvent::MouseMove, start + QPointF(offset, -offset / 2.0), Qt::LeftButton);
    ShownEqualizerPage::repaintWhole(page);
}

// One drag movement on the curve of a shown EQ page at the window's size, from
// the mouse event to the finished repaint of the whole page: the editors store
// the band, the band boxes and the curve are redrawn and the response is
// recomputed for the moved band.
void BM_CurveDragMoveAndPageRepaint(benchmark::State& state)
{
    ManualClock clock; // editor timers stay pending: only the UI work is measured
    Scheduler::setCurrent(&clock);
    // The editors' console lines would land in the report.
    const ConsoleSink previousSink = setConsoleSink([](std::string_view) {});
    DataCenter::restoreDefaults();
    ShownEqualizerPage page;
    EqualizerCurve* curve = page->curve();
    curve->repaint();

    const QPointF start = markerOf(17);
    sendMouse(curve, QEvent::MouseButtonPress, start, Qt::LeftButton);
    int i = 0;
    for (auto _ : state)
        dragStep(page.get(), curve, start, i++);
    sendMouse(curve, QEvent::MouseButtonRelease, start, Qt::NoButton);
    page.reset();
    KeyedDebouncer::cancelAllPending();
    DataCenter::restoreDefaults();
    Scheduler::setCurrent(nullptr);
    setConsoleSink(previousSink);
}
BENCHMARK(BM_CurveDragMoveAndPageRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One movement and the window's pending update, out of line for a profiler.
[[gnu::noinline]] void updateStep(QWidget* page, QWidget* curve, QPointF start, int i)
{
    const double offset = 20.0 + (i % 40);
    sendMouse(curve, QEvent::MouseMove, start + QPointF(offset, -offset / 2.0), Qt::LeftButton);
    // The curve asks for the part the movement changed once its events are
    // handled; the window then paints and flushes it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(page->window(), QEvent::UpdateRequest);
}

// Drags band 17 on a shown page; each movement is followed by the window's
// pending update: only what the movement changed is painted and flushed.
void dragWithWindowUpdates(benchmark::State& state)
{
    ShownEqualizerPage page;
    EqualizerCurve* curve = page->curve();
    curve->repaint();

    const QPointF start = markerOf(17);
    sendMouse(curve, QEvent::MouseButtonPress, start, Qt::LeftButton);
    int i = 0;
    for (auto _ : state)
        updateStep(page.get(), curve, start, i++);
    sendMouse(curve, QEvent::MouseButtonRelease, start, Qt::NoButton);
    page.reset();
    KeyedDebouncer::cancelAllPending();
}

// One drag movement and the repaint the window does for it (the curve and the
// dragged band's boxes). This is the path a user's drag takes.
void BM_CurveDragMoveAndUpdate(benchmark::State& state)
{
    ManualClock clock;
    Scheduler::setCurrent(&clock);
    const ConsoleSink previousSink = setConsoleSink([](std::string_view) {});
    DataCenter::restoreDefaults();
    dragWithWindowUpdates(state);
    DataCenter::restoreDefaults();
    Scheduler::setCurrent(nullptr);
    setConsoleSink(previousSink);
}
BENCHMARK(BM_CurveDragMoveAndUpdate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same movement with the pair's curve and all other outputs' curves
// shown: argument 0 edits one output (the other curves stay in their layer),
// 1 a linked pair (the pair's curve is computed and drawn again every movement).
void BM_CurveDragMoveAndUpdateWithOutputCurves(benchmark::State& state)
{
    ManualClock clock;
    Scheduler::setCurrent(&clock);
    const ConsoleSink previousSink = setConsoleSink([](std::string_view) {});
    DataCenter::restoreDefaults();
    Selection::setLinked(state.range(0) == 1);
    OutputCurveOverlays::instance().setPairShown(true);
    OutputCurveOverlays::instance().setOthersShown(true);
    dragWithWindowUpdates(state);
    OutputCurveOverlays::instance().setPairShown(false);
    OutputCurveOverlays::instance().setOthersShown(false);
    DataCenter::restoreDefaults();
    Selection::reset();
    Scheduler::setCurrent(nullptr);
    setConsoleSink(previousSink);
}
BENCHMARK(BM_CurveDragMoveAndUpdateWithOutputCurves)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The curve alone: one painter paint of the plot at page size.
void BM_CurvePaint(benchmark::State& state)
{
    ResponseCache::initFilters();
    std::vector<CurveBand> bands;
    for (int band = 0; band < 36; ++band)
        bands.push_back({band, 20 + band * 500, 1.0, 0.0});
    const EqualizerCurvePainter painter(-1, bands, ResponseCache::freqGainPairs());
    QImage image(1280, 250, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        painter.paint(p, QSizeF(image.size()));
    }
}
BENCHMARK(BM_CurvePaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace korvell

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korvell::applyApplicationStyle(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
