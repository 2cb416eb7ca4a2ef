#include "core/models/keyed_debouncer.h"
#include "core/store/data_center.h"
#include "core/util/console.h"
#include "core/util/manual_clock.h"
#include "ui/pages/equalizer/curve_overlays.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/equalizer_curve_painter.h"
#include "ui/pages/rta/live_rta.h"
#include "ui/pages/rta/test_signal_source.h"

#include "shown_equalizer_page.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace korvell {
namespace {

void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// One movement, the feeds due by then and the window's update or repaint;
// out of line so a profiler can count one call per movement.
[[gnu::noinline]] void dragWithRta(EqualizerPage* page, QWidget* curve, QPointF start, TestSignalSource& source,
                                   long long& movements, long long& feeds, bool wholePage)
{
    constexpr int kTickSamples = TestSignalSource::kSampleRate / 50;
    const double offset = 20.0 + (movements % 40);
    sendMouse(curve, QEvent::MouseMove, start + QPointF(offset, -offset / 2.0), Qt::LeftButton);
    ++movements;
    // Ticks due by this movement's time (movements * 1/60 s).
    for (; feeds < movements * 50 / 60; ++feeds)
        source.advance(kTickSamples);
    if (wholePage)
        ShownEqualizerPage::repaintWhole(page);
    else {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(page->window(), QEvent::UpdateRequest);
    }
}

// A drag on the EQ page while the RTA runs from the simulated car, at the
// rates of real use: the mouse moves 60 times a second and the test source
// feeds every 20 ms (50 times a second), so 6 movements share 5 feeds. While
// the EQ changes the car's loop is made again every 100 ms of sound, and a new
// spectrum arrives every 2048 samples (23 a second), each drawing the RTA line
// once. Per iteration: one movement, the feeds due by then, and the window's
// update (range(0) == 0) or a repaint of the whole page (range(0) == 1);
// range(1) is the signal (the simulated car, or pink noise that is never made
// again). The figure is the drag budget with the RTA's share of the work
// spread over the movements, as the user's event loop sees it.
void BM_CurveDragWithLiveRta(benchmark::State& state)
{
    const bool wholePage = state.range(0) == 1;
    const auto signal = static_cast<TestSignalSource::Signal>(state.range(1));
    ManualClock clock; // editor timers stay pending: only the UI work is measured
    Scheduler::setCurrent(&clock);
    const ConsoleSink previousSink = setConsoleSink([](std::string_view) {});
    DataCenter::restoreDefaults();
    for (int kind = 0; kind < CurveOverlays::kKindCount; ++kind)
        CurveOverlays::instance().setShown(static_cast<CurveOverlays::Kind>(kind), true);
    ShownEqualizerPage page;
    EqualizerCurve* curve = page->curve();

    TestSignalSource car(signal);
    LiveRta::start(TestSignalSource::name(signal), TestSignalSource::kSampleRate);
    car.advance(TestSignalSource::kSampleRate); // a settled reading before the drag
    curve->repaint();

    QPointF start;
    for (const BandMarker& marker : EqualizerCurvePainter::bandMarkers)
        if (marker.band == 17)
            start = marker.position;
    sendMouse(curve, QEvent::MouseButtonPress, start, Qt::LeftButton);
    long long movements = 0;
    long long feeds = 0;
    const std::size_t framesBefore = LiveRta::instance().analyzer().frames();
    for (auto _ : state)
        dragWithRta(page.get(), curve, start, car, movements, feeds, wholePage);
    state.counters["spectra_per_movement"] =
        static_cast<double>(LiveRta::instance().analyzer().frames() - framesBefore) / static_cast<double>(movements);
    sendMouse(curve, QEvent::MouseButtonRelease, start, Qt::NoButton);
    LiveRta::stop();
    page.reset();
    KeyedDebouncer::cancelAllPending();
    DataCenter::restoreDefaults();
    Scheduler::setCurrent(nullptr);
    setConsoleSink(previousSink);
}
BENCHMARK(BM_CurveDragWithLiveRta)
    ->Args({0, static_cast<int>(TestSignalSource::Signal::SimulatedCar)})
    ->Args({1, static_cast<int>(TestSignalSource::Signal::SimulatedCar)})
    ->Args({0, static_cast<int>(TestSignalSource::Signal::PinkNoise)})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace korvell
