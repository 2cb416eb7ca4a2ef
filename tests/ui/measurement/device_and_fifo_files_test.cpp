#include "core/measurement/target_curve.h"
#include "core/store/data_center.h"
#include "measurement_fixture.h"
#include "support/core/unwritten_fifo.h"
#include "ui/pages/measurement/filter_list_panel.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/measurement/measurement_list_panel.h"
#include "ui/pages/measurement/target_panel.h"
#include "ui/pages/rta/live_rta.h"
#include "ui/pages/rta/microphone_source.h"
#include "ui/pages/rta/rta_panel.h"
#include "ui/widgets/click_button.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <functional>
#include <vector>

namespace korvell {
namespace {

// A path the installer might pick by mistake in a file dialog: a device that
// never ends, or a FIFO that never opens for reading.
struct SpecialFile {
    const char* what;
    QString path;
};

// Each import of the console, offered a special file: its button, the line it
// answers on, and whether the state it would change is untouched.
struct ConsoleImport {
    const char* name;
    std::function<QWidget*()> button;
    std::function<QString()> message;
    std::function<bool()> unchanged;
};

class SpecialFilesTest : public MeasurementFixture {
protected:
    void SetUp() override
    {
        MeasurementFixture::SetUp();
        // A machine without audio input devices, as CI is.
        MicrophoneSource::setDeviceLister([] { return QList<MicrophoneSource::Device>{}; });
        LiveRta::stop();
    }
    void TearDown() override
    {
        LiveRta::stop();
        MicrophoneSource::setDeviceLister(nullptr);
        MeasurementFixture::TearDown();
    }
};

#if defined(__unix__)
// /dev/zero once read until memory ran out and a FIFO froze the window in
// open(): every import of the console refuses both at once, says it is not a
// file it can read, and changes nothing.
TEST_F(SpecialFilesTest, EveryImportRefusesADeviceAndAFifo)
{
    testing::UnwrittenFifo fifo(std::filesystem::path(files.filePath(QStringLiteral("pipe")).toStdU16String()));
    ASSERT_TRUE(fifo.made());
    const std::vector<SpecialFile> specials = {
        {"a device", QStringLiteral("/dev/zero")},
        {"a FIFO", QString::fromStdU16String(fifo.path().u16string())},
    };

    MeasurementListPanel measurements;
    TargetPanel target;
    FilterListPanel filterList;
    RtaPanel rta;
    const TargetCurve::Kind targetBefore = MeasurementLibrary::instance().target().kind();
    const auto bandsBefore = DataCenter::activeMode.equalizers;
    const QString calibrationBefore = LiveRta::instance().calibrationName();
    const QString soundFileBefore = rta.fileLabel()->text();
    const std::vector<ConsoleImport> imports = {
        {"measurement IMPORT", [&] { return measurements.importButton(3); },
         [&] { return measurements.messageLabel()->text(); },
         [&] { return MeasurementLibrary::instance().entry(3) == nullptr && libraryFiles().isEmpty(); }},
        {"TARGET LOAD", [&] { return target.loadButton(); }, [&] { return target.messageLabel()->text(); },
         [&] { return MeasurementLibrary::instance().target().kind() == targetBefore; }},
        {"FILTER LIST IMPORT", [&] { return filterList.importButton(); },
         [&] { return filterList.messageLabel()->text(); },
         [&] {
             return filterList.report()->count() == 0 && !filterList.applyButton()->hasAction() &&
                    DataCenter::activeMode.equalizers == bandsBefore;
         }},
        {"calibration LOAD", [&] { return rta.calibrationButton(); }, [&] { return rta.messageLabel()->text(); },
         [&] { return LiveRta::instance().calibrationName() == calibrationBefore; }},
        {"test signal CHOOSE FILE", [&] { return rta.fileButton(); }, [&] { return rta.messageLabel()->text(); },
         [&] { return rta.fileLabel()->text() == soundFileBefore; }},
    };

    for (const SpecialFile& special : specials) {
        for (const ConsoleImport& import : imports) {
            SCOPED_TRACE(std::string(import.name) + " offered " + special.what);
            dialogs.openPath = special.path;
            QWidget* button = import.button();
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            const QString message = import.message();
            EXPECT_FALSE(message.isEmpty());
            EXPECT_TRUE(message.contains(QStringLiteral("not a regular file")) ||
                        message.contains(QStringLiteral("cannot be opened")))
                << message.toStdString();
            EXPECT_TRUE(import.unchanged());
        }
    }
}

// Saving over a FIFO once replaced it with a regular file (and, run as root on
// a device node, would destroy the device): the console's saves refuse it.
TEST_F(SpecialFilesTest, SavesRefuseToReplaceAFifo)
{
    testing::UnwrittenFifo fifo(std::filesystem::path(files.filePath(QStringLiteral("pipe")).toStdU16String()));
    ASSERT_TRUE(fifo.made());
    dialogs.savePath = QString::fromStdU16String(fifo.path().u16string());
    TargetPanel target;
    FilterListPanel filterList;
    const std::vector<std::pair<ClickButton*, QLabel*>> saves = {
        {target.saveButton(), target.messageLabel()},
        {filterList.exportButton(), filterList.messageLabel()},
    };
    for (const auto& [button, message] : saves) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(message->text().contains(QStringLiteral("not a regular file"))) << message->text().toStdString();
        EXPECT_TRUE(std::filesystem::is_fifo(fifo.path()));
    }
}
#endif

} // namespace
} // namespace korvell
