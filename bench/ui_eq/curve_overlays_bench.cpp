/*
 * Measures what one mouse movement of a curve drag costs when the measurement overlays are drawn
 * as well. A synthetic measurement is written to a temporary folder and imported for output 0, the
 * overlays are switched on, and a band marker is then dragged by mouse events sent directly to the
 * curve widget. Clock, console sink, store and library are shared by the whole process, so they
 * are set before the page is created and dealt with after it is gone.
 */
#include "core/curve/response_cache.h"
#include "core/models/keyed_debouncer.h"
#include "core/store/data_center.h"
#include "core/util/console.h"
#include "core/util/manual_clock.h"
#include "ui/pages/equalizer/curve_overlays.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/equalizer_curve_painter.h"
#include "ui/pages/measurement/measurement_library.h"

#include "shown_equalizer_page.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace korvell {
namespace {

// A dense measurement with phase, as measurement programs export them.
QString writeMeasurement(const QTemporaryDir& folder)
{
    std::string text = "* Freq(Hz) SPL(dB) Phase(degrees)\n";
    for (int i = 0; i < 2000; ++i) {
        // Spaces the points evenly on a logarithmic axis: i = 0 gives 20 Hz and i = 1999 gives 20
        // x 1000 = 20000 Hz.
        const double f = 20.0 * std::pow(1000.0, i / 1999.0);
        char line[80];
        // The phase falls in proportion to frequency and is wrapped; fmod keeps the sign, so at
        // 10000 Hz -500 becomes -140 degrees.
        std::snprintf(line, sizeof line, "%.4f %.4f %.3f\n", f, 84.0 + 4.0 * std::sin(i * 0.01) + 0.5 * std::sin(i * 0.7),
                      std::fmod(-0.05 * f, 360.0));
        text += line;
    }
    const QString path = folder.filePath(QStringLiteral("measurement.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    // Qt reports no causing button for a move; the buttons held down are passed separately.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// One drag movement and the page's repaint, as BM_CurveDragMoveAndPageRepaint,
// with the output measured and its three overlays (measured, predicted,
// target) drawn: what the overlays add to the drag budget.
void BM_CurveDragWithOverlays(benchmark::State& state)
{
    ManualClock clock;
    Scheduler::setCurrent(&clock);
    const ConsoleSink previousSink = setConsoleSink([](std::string_view) {});
    DataCenter::restoreDefaults();
    QTemporaryDir folder;
    MeasurementLibrary::open(folder.filePath(QStringLiteral("library")));
    MeasurementLibrary::importFile(0, writeMeasurement(folder));
    MeasurementLibrary::setTarget(TargetCurve::house());
    for (int kind = 0; kind < CurveOverlays::kKindCount; ++kind)
        CurveOverlays::instance().setShown(static_cast<CurveOverlays::Kind>(kind), true);
    ShownEqualizerPage page;
    EqualizerCurve* curve = page->curve();
    // repaint() draws at once instead of queuing, so a paint has taken place before the marker
    // positions are read from the painter.
    curve->repaint();

    QPointF start;
    for (const BandMarker& marker : EqualizerCurvePainter::bandMarkers)
        if (marker.band == 17)
            start = marker.position;
    sendMouse(curve, QEvent::MouseButtonPress, start, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        // The offset runs from 20 to 59 and starts again, so successive moves always differ: the
        // first goes to (20, -10) from the marker, the fortieth to (59, -29.5).
        const double offset = 20.0 + (i++ % 40);
        sendMouse(curve, QEvent::MouseMove, start + QPointF(offset, -offset / 2.0), Qt::LeftButton);
        ShownEqualizerPage::repaintWhole(page.get());
    }
    sendMouse(curve, QEvent::MouseButtonRelease, start, Qt::NoButton);
    // The page goes first, while the store and the clock it was created with are still in place.
    page.reset();
    MeasurementLibrary::open(folder.filePath(QStringLiteral("unused")));
    KeyedDebouncer::cancelAllPending();
    DataCenter::restoreDefaults();
    Scheduler::setCurrent(nullptr);
    setConsoleSink(previousSink);
}
BENCHMARK(BM_CurveDragWithOverlays)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace korvell
