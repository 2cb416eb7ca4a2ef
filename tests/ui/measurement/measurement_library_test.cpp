/*
 * Checks what the measurement library keeps, refuses and restores, for files, distances, smoothing
 * and the target. A restart is played by calling open() again on the same folder, so what is read
 * afterwards has to come from the stored index and copies. Refused input must leave both the
 * entries in memory and the files on disk as they were. The last test drives the same library
 * through its panel, with the file dialogs answered by the fixture.
 */
#include "ui/pages/measurement/measurement_library.h"

#include "core/measurement/measurement_parser.h"
#include "measurement_fixture.h"
#include "ui/pages/measurement/measurement_list_panel.h"
#include "ui/widgets/click_button.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <cmath>

namespace korvell {
namespace {

using MeasurementLibraryTest = MeasurementFixture;

// 6 dB at 1000 Hz and 6/e, about 2.2 dB, one octave away. It sets this measurement apart from the
// flat 80 dB one, so a mix-up of the two shows.
double bump(double f) { return 6.0 * std::exp(-std::pow(std::log2(f / 1000.0), 2.0)); }

// Entries are looked up again through this after each open(), since a pointer from before it may
// belong to a library that has been replaced.
const MeasurementLibrary& library() { return MeasurementLibrary::instance(); }

// Everything the installer set is read back after a restart: the measurement
// with its phase, the file name, the distances, the smoothing and the target.
TEST_F(MeasurementLibraryTest, EverythingSurvivesARestart)
{
    const QString path = writeFile(QStringLiteral("woofer left.txt"), measurementText(bump));
    ASSERT_FALSE(MeasurementLibrary::importFile(3, path));
    ASSERT_TRUE(MeasurementLibrary::setDistance(3, 123.5));
    ASSERT_TRUE(MeasurementLibrary::setDistance(9, 80.0)); // a distance without a measurement
    ASSERT_TRUE(MeasurementLibrary::setSmoothing(12));
    MeasurementLibrary::setTarget(TargetCurve::house(4.5, 100.0, -2.0));
    MeasurementLibrary::setLevelAlignment(false, 300.0, 3000.0);
    // A copy, not a reference: the entry it comes from is gone once another folder is opened.
    const Measurement imported = library().entry(3)->measurement;

    // Opening an empty folder first shows that the state has left memory, so the values checked
    // further down were read from disk.
    MeasurementLibrary::open(files.filePath(QStringLiteral("elsewhere")));
    ASSERT_FALSE(library().hasMeasurement(3));
    MeasurementLibrary::open(libraryFolder);

    ASSERT_TRUE(library().hasMeasurement(3));
    const MeasurementLibrary::Entry* entry = library().entry(3);
    EXPECT_EQ(entry->name, QStringLiteral("woofer left.txt"));
    EXPECT_EQ(entry->measurement, imported); // the stored copy reads back to the same numbers
    // Compared with a fresh parse of the source text as well, which would reveal an import that
    // had already altered the numbers before storing them.
    EXPECT_EQ(entry->measurement, MeasurementParser::parse(measurementText(bump)).measurement);
    EXPECT_TRUE(entry->sampled.hasPhase());
    EXPECT_EQ(library().distance(3), 123.5);
    EXPECT_EQ(library().distance(9), 80.0);
    EXPECT_FALSE(library().distance(4));
    EXPECT_EQ(library().smoothing(), 12);
    EXPECT_EQ(library().target().kind(), TargetCurve::Kind::House);
    EXPECT_DOUBLE_EQ(library().target().bassRiseDb(), 4.5);
    EXPECT_DOUBLE_EQ(library().target().bassCornerHz(), 100.0);
    EXPECT_DOUBLE_EQ(library().target().trebleTiltDb(), -2.0);
    EXPECT_FALSE(library().levelAligned());
    EXPECT_DOUBLE_EQ(library().levelLowHz(), 300.0);
    EXPECT_DOUBLE_EQ(library().levelHighHz(), 3000.0);
    EXPECT_TRUE(library().loadProblems().isEmpty());
}

// A user target has its own points rather than the few parameters of a house curve, so they must
// be stored too. The first and last points are checked: 6 dB at 20 Hz and -4 dB at 20000 Hz.
TEST_F(MeasurementLibraryTest, AUserTargetSurvivesARestart)
{
    TargetCurve user;
    ASSERT_TRUE(TargetCurve::parseCsv("frequency,db\n20,6\n1000,0\n20000,-4\n", user));
    MeasurementLibrary::setTarget(user);
    MeasurementLibrary::open(libraryFolder);
    ASSERT_EQ(library().target().kind(), TargetCurve::Kind::User);
    EXPECT_DOUBLE_EQ(library().target().level(20.0), 6.0);
    EXPECT_DOUBLE_EQ(library().target().level(20000.0), -4.0);
}

// A second import replaces the first, leaving only one stored copy; removing
// deletes it and keeps the distance.
TEST_F(MeasurementLibraryTest, ReplacingAndRemovingLeaveNoStrayFiles)
{
    ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("a.frd"), measurementText())));
    // The second file has another name and extension, so the first copy is not simply overwritten
    // by a file of the same name.
    ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("b.csv"), measurementText(bump))));
    ASSERT_TRUE(MeasurementLibrary::setDistance(0, 50.0));
    EXPECT_EQ(library().entry(0)->name, QStringLiteral("b.csv"));
    EXPECT_EQ(libraryFiles().size(), 2) << libraryFiles().join(QLatin1Char(' ')).toStdString(); // index + one copy

    ASSERT_TRUE(MeasurementLibrary::remove(0));
    EXPECT_FALSE(library().hasMeasurement(0));
    // The index stays after the removal because it still holds the distance, which is read back
    // below.
    EXPECT_EQ(libraryFiles(), QStringList{QString::fromLatin1(MeasurementLibrary::kIndexName)});
    EXPECT_FALSE(MeasurementLibrary::remove(0)); // nothing left to remove
    MeasurementLibrary::open(libraryFolder);
    EXPECT_FALSE(library().hasMeasurement(0));
    EXPECT_EQ(library().distance(0), 50.0);
}

// A file the reader refuses is shown with the line at fault, and the output
// keeps the measurement it had.
TEST_F(MeasurementLibraryTest, ABadFileChangesNothing)
{
    ASSERT_FALSE(MeasurementLibrary::importFile(5, writeFile(QStringLiteral("good.txt"), measurementText())));
    const Measurement before = library().entry(5)->measurement;
    const QStringList filesBefore = libraryFiles();
    struct Case {
        const char* name;
        std::string text;
        QString expected;
    };
    const Case cases[] = {
        {"falling.txt", "20 80\n30 80\n25 80\n40 80\n50 80\n60 80\n70 80\n80 80\n90 80\n100 80\n110 80\n",
         QStringLiteral("line 3: frequencies must rise")},
        {"short.txt", "20 80\n30 80\n40 80\n", QStringLiteral("only 3 points")},
        {"words.txt", "* nothing but a comment\n", QStringLiteral("no numbers")},
    };
    for (const Case& c : cases) {
        const auto error = MeasurementLibrary::importFile(5, writeFile(QString::fromLatin1(c.name), c.text));
        // Has to be fatal, because the error is dereferenced on the next line.
        ASSERT_TRUE(error) << c.name;
        EXPECT_TRUE(error->contains(c.expected)) << error->toStdString();
        EXPECT_EQ(library().entry(5)->measurement, before) << c.name;
        EXPECT_EQ(library().entry(5)->name, QStringLiteral("good.txt"));
        // The same list of files means that a refused import left no copy behind and did not
        // delete the good one.
        EXPECT_EQ(libraryFiles(), filesBefore) << c.name;
    }
    // This path is never written, so the import fails on opening the file rather than on its
    // content. The message must name the file.
    const auto missing = MeasurementLibrary::importFile(5, files.filePath(QStringLiteral("missing.txt")));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->contains(QStringLiteral("missing.txt")));
}

// A stored copy damaged since (or an index naming a file outside the folder)
// is left out and listed; the rest is read.
TEST_F(MeasurementLibraryTest, ADamagedStoredCopyIsLeftOutAndListed)
{
    ASSERT_FALSE(MeasurementLibrary::importFile(1, writeFile(QStringLiteral("a.txt"), measurementText())));
    ASSERT_FALSE(MeasurementLibrary::importFile(2, writeFile(QStringLiteral("b.txt"), measurementText(bump))));
    const QString damaged = QDir(libraryFolder).filePath(library().entry(1)->file);
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("20 80\nnan 3\n");
    file.close();

    MeasurementLibrary::open(libraryFolder);
    EXPECT_FALSE(library().hasMeasurement(1));
    EXPECT_TRUE(library().hasMeasurement(2));
    // Fatal, since front() on an empty list is undefined.
    ASSERT_EQ(library().loadProblems().size(), 1);
    EXPECT_TRUE(library().loadProblems().front().startsWith(QStringLiteral("output 2: line 2")))
        << library().loadProblems().front().toStdString();

    QFile index(QDir(libraryFolder).filePath(QString::fromLatin1(MeasurementLibrary::kIndexName)));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // "../a.txt" leads from the library folder to the file written at the start of this test,
    // which exists and parses. It is therefore its place outside the folder that keeps it from
    // being loaded, not its content. Output 99 is out of range.
    index.write(R"({"outputs":[{"output":4,"file":"../a.txt"},{"output":99,"file":"x.frd"}]})");
    index.close();
    MeasurementLibrary::open(libraryFolder);
    // Output 2 is empty now as well: its copy was not touched, but the new index no longer lists
    // it.
    for (int output = 0; output < kOutputCount; ++output)
        EXPECT_FALSE(library().hasMeasurement(output)) << output;
}

TEST_F(MeasurementLibraryTest, DistancesAndSmoothingOutsideTheirRangesAreRefused)
{
    ASSERT_TRUE(MeasurementLibrary::setDistance(2, 100.0));
    // NaN compares false with both limits, so a check written as "below the minimum or above the
    // maximum" would let it through.
    for (const double cm : {-1.0, 2000.5, std::nan("")})
        EXPECT_FALSE(MeasurementLibrary::setDistance(2, cm)) << cm;
    EXPECT_FALSE(MeasurementLibrary::setDistance(16, 10.0));
    EXPECT_EQ(library().distance(2), 100.0);
    EXPECT_FALSE(MeasurementLibrary::setSmoothing(5));
    // 6 is the smoothing a new library starts with; the refused 5 has not replaced it.
    EXPECT_EQ(library().smoothing(), 6);
}

// The target follows the measurement's level over the chosen range when asked.
TEST_F(MeasurementLibraryTest, TheTargetIsMovedToTheMeasurementsLevel)
{
    ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("a.txt"), measurementText())));
    MeasurementLibrary::setTarget(TargetCurve::flat());
    MeasurementLibrary::setLevelAlignment(true, 200.0, 2000.0);
    const std::vector<double> aligned = library().targetLevels(0);
    // The flat target at 0 dB is raised by the measurement's mean of 80 dB between 200 and 2000
    // Hz. Both curves are flat, so index 512 stands for any other point of the grid.
    EXPECT_NEAR(aligned[512], 80.0, 1e-6);
    EXPECT_DOUBLE_EQ(library().targetLevels(1)[512], 0.0); // no measurement: the target as it is
    MeasurementLibrary::setLevelAlignment(false, 200.0, 2000.0);
    EXPECT_DOUBLE_EQ(library().targetLevels(0)[512], 0.0);
}

// The panel: IMPORT asks the file dialogs, shows the file, and REMOVE is
// offered only while there is something to remove.
TEST_F(MeasurementLibraryTest, ThePanelImportsShowsErrorsAndRemoves)
{
    MeasurementListPanel panel;
    panel.show();
    EXPECT_FALSE(panel.removeButton(4)->hasAction());

    dialogs.openPath = writeFile(QStringLiteral("bad.txt"), "20 80\n10 80\n");
    panel.importButton(4)->click();
    EXPECT_FALSE(library().hasMeasurement(4));
    EXPECT_TRUE(panel.messageLabel()->text().contains(QStringLiteral("line 2: frequencies must rise")))
        << panel.messageLabel()->text().toStdString();

    dialogs.openPath = writeFile(QStringLiteral("tweeter.frd"), measurementText());
    panel.importButton(4)->click();
    ASSERT_TRUE(library().hasMeasurement(4));
    EXPECT_EQ(panel.fileLabel(4)->text(), QStringLiteral("tweeter.frd"));
    EXPECT_FALSE(panel.fileLabel(4)->accessibleName().isEmpty());
    ASSERT_TRUE(panel.removeButton(4)->hasAction());

    // An empty path is how the fixture's dialogs say that the installer cancelled.
    dialogs.openPath.reset(); // cancelled: nothing happens
    panel.importButton(4)->click();
    EXPECT_TRUE(library().hasMeasurement(4));

    panel.removeButton(4)->click();
    EXPECT_FALSE(library().hasMeasurement(4));
    EXPECT_FALSE(panel.removeButton(4)->hasAction());

    panel.smoothingList()->setCurrentIndex(panel.smoothingList()->findData(24));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand.
    emit panel.smoothingList()->activated(panel.smoothingList()->currentIndex());
    EXPECT_EQ(library().smoothing(), 24);
}

} // namespace
} // namespace korvell
