/*
 * Gives each measurement test a clean start: no pending debounced work, an empty response cache, a
 * library in a temporary folder, file dialogs answered by the test and a connected device. The
 * history is reset last, so that nothing done while connecting can be undone by a test. The
 * helpers write input files beside the library folder, not in it.
 */
#include "measurement_fixture.h"

#include "core/curve/response_cache.h"
#include "core/history/history.h"
#include "core/models/keyed_debouncer.h"
#include "ui/pages/measurement/measurement_library.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>

namespace korvell {

void MeasurementFixture::SetUp()
{
    HostFixture::SetUp();
    KeyedDebouncer::cancelAllPending();
    ResponseCache::reset();
    ASSERT_TRUE(files.isValid());
    libraryFolder = files.filePath(QStringLiteral("library"));
    MeasurementLibrary::open(libraryFolder);
    FileDialogs::setCurrent(&dialogs);
    connectDevice();
    History::reset(History::ResetReason::Download);
}

void MeasurementFixture::TearDown()
{
    // Events still queued are delivered while the test's dialogs, library and cache are in place.
    QApplication::processEvents();
    FileDialogs::setCurrent(nullptr);
    MeasurementLibrary::open(files.filePath(QStringLiteral("unused")));
    ResponseCache::reset();
    KeyedDebouncer::cancelAllPending();
    History::reset(History::ResetReason::Download);
    HostFixture::TearDown();
}

QString MeasurementFixture::writeFile(const QString& name, const std::string& text) const
{
    const QString path = files.filePath(name);
    QFile file(path);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and the
    // path is returned all the same.
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

std::string MeasurementFixture::measurementText(double (*shape)(double), bool phase)
{
    std::string text = "* Freq(Hz) SPL(dB) Phase(degrees)\n";
    constexpr int kPoints = 40;
    for (int i = 0; i < kPoints; ++i) {
        // The cast keeps the division from being done in integers, which would give 0 for each
        // point but the last. Point 0 is at 20 Hz and point 39 at 20000 Hz.
        const double f = 20.0 * std::pow(1000.0, i / double(kPoints - 1));
        char line[96];
        const double level = 80.0 + (shape ? shape(f) : 0.0);
        if (phase)
            std::snprintf(line, sizeof line, "%.6f %.6f %.3f\n", f, level, -0.01 * f);
        else
            std::snprintf(line, sizeof line, "%.6f %.6f\n", f, level);
        text += line;
    }
    return text;
}

QStringList MeasurementFixture::libraryFiles() const
{
    return QDir(libraryFolder).entryList(QDir::Files, QDir::Name);
}

} // namespace korvell
