/*
 * Tests the home screen from the user's side: connecting, writing and choosing modes, changing
 * pages, saving and importing presets, and the frame of the main window. HomePageTest puts a
 * MyHomePage into the fixture's plain window, while HomeInWindowTest runs a whole MainWindow. A
 * test clicks, presses keys or publishes a bus topic as the device would, then looks at the open
 * overlays, the store, the last toast and the frames written to the DSP. Two steps recur: a value
 * put straight into DataCenter needs a model's notify() before widgets already built show it, and
 * flushWrites() comes before the written frames are read.
 */
#include "core/bus/topics.h"
#include "core/models/bluetooth.h"
#include "core/models/device.h"
#include "core/localization/app_localizations.h"
#include "core/models/locale_setting.h"
#include "core/models/effect.h"
#include "core/models/equalizer.h"
#include "core/models/source.h"
#include "core/preset/config6.h"
#include "core/protocol/v1/effect_message.h"
#include "core/protocol/v1/save_message.h"
#include "core/store/data_center.h"
#include "core/util/local_clock.h"
#include "ui/home/command_bar.h"
#include "ui/home/connection_area.h"
#include "ui/home/device_dialog.h"
#include "ui/home/header_bar.h"
#include "ui/home/import_dialog.h"
#include "ui/home/download_dialog.h"
#include "ui/home/file_dialogs.h"
#include "ui/home/preset_saver.h"
#include "ui/home/selector_box.h"
#include "ui/home/write_mode_dialog.h"
#include "ui/pages/equalizer/equalizer_page.h"
#include "ui/widgets/gain_box.h"
#include "ui/shell/main_window.h"
#include "ui/shell/voxtrel_app.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/icon_button.h"

#include "home_fixture.h"
#include "support/core/unwritten_fifo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace korvell {
namespace {

// Holds the home screen alone, without the main window. The file dialogs are the scripted ones of
// the base class, so SAVE and IMPORT get their paths from the test.
class HomePageTest : public testing::UiHostFixture {
protected:
    void SetUp() override
    {
        UiHostFixture::SetUp();
        platform.setSynchronousReplies(true);
    }

    // Called by the test and not by SetUp, because some tests must first switch the adapter off or
    // change the language. The window owns the page, and home is null until this has run.
    void build()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        home = new MyHomePage(QStringLiteral("KORVELL"), window.get());
        layout->addWidget(home);
        showWindow();
    }

    ConnectionArea* connection() const { return home->headerBar()->connectionArea(); }
    CommandBar* bar() const { return home->commandBar(); }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    MyHomePage* home = nullptr;
};

TEST_F(HomePageTest, WithoutBluetoothTheButtonIsDisabledUntilTheAdapterAppears)
{
    platform.setAvailable(false);
    build();
    EXPECT_EQ(connection()->status(), ConnectionArea::Status::Unavailable);
    EXPECT_FALSE(connection()->button()->isEnabled());
    // The count is taken after build() so that the check below sees only the calls made by
    // polling.
    const int asked = platform.callCount(PlatformMethod::isAvailable);
    platform.setAvailable(true);
    // Nothing is clicked or published here: moving the test clock on by one poll interval is
    // enough for the button to notice the adapter.
    clock.advance(ConnectionArea::kPollInterval);
    EXPECT_GT(platform.callCount(PlatformMethod::isAvailable), asked);
    EXPECT_EQ(connection()->status(), ConnectionArea::Status::Disconnected);
    EXPECT_TRUE(connection()->button()->isEnabled());
    EXPECT_EQ(connection()->button()->text(), QStringLiteral("CONNECT"));
}

TEST_F(HomePageTest, WhileConnectedTheButtonDisconnectsWithoutAsking)
{
    build();
    connectDevice();
    ASSERT_TRUE(DataCenter::connected);
    EXPECT_EQ(connection()->status(), ConnectionArea::Status::Connected);
    EXPECT_EQ(connection()->button()->text(), QStringLiteral("DISCONNECT"));
    click(connection()->button());
    EXPECT_EQ(platform.callCount(PlatformMethod::disconnect), 1);
    // The same button opens the device dialog when nothing is connected, so the test also makes
    // sure that it did not.
    EXPECT_EQ(openOverlay<DeviceDialog>(), nullptr);
}

TEST_F(HomePageTest, DismissingTheDeviceDialogAsksForADisconnect)
{
    build();
    click(connection()->button());
    DeviceDialog* dialog = openOverlay<DeviceDialog>();
    ASSERT_NE(dialog, nullptr);
    platform.injectScanResult("DSP-A", "AA:01");
    const QRect entry = dialog->list()->visualItemRect(dialog->list()->item(0));
    // An item view gets its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
    ASSERT_EQ(platform.callCount(PlatformMethod::connect), 1);
    // A point near the overlay's corner lies outside the dialog's panel, and a click there
    // dismisses it. A connect has already been asked for, so dismissal has to call it off with a
    // disconnect.
    QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(openOverlay<DeviceDialog>(), nullptr);
    EXPECT_EQ(platform.callCount(PlatformMethod::disconnect), 1);
}

TEST_F(HomePageTest, AnAcceptedConnectionOpensTheInitialisationDialog)
{
    build();
    click(connection()->button());
    ASSERT_NE(openOverlay<DeviceDialog>(), nullptr);
    // Stands for the device accepting the connection. This closes the device dialog too, but must
    // not take the path of a dismissal, which would ask for a disconnect; the last check of this
    // test guards that.
    publish(topics::kAuthenticate, 1);
    EXPECT_EQ(openOverlay<DeviceDialog>(), nullptr);
    DownloadDialog* init = openOverlay<DownloadDialog>();
    ASSERT_NE(init, nullptr);
    EXPECT_FALSE(init->isDismissible());
    EXPECT_EQ(platform.callCount(PlatformMethod::disconnect), 0);
}

TEST_F(HomePageTest, AFactoryRestoreOpensADismissibleInitialisationDialog)
{
    build();
    // Here the download starts without a new connection. The same dialog opens, but this time the
    // user may dismiss it.
    publish(topics::kDownloadStarted, 1);
    DownloadDialog* init = openOverlay<DownloadDialog>();
    ASSERT_NE(init, nullptr);
    EXPECT_TRUE(init->isDismissible());
}

TEST_F(HomePageTest, WriteIntoModeFourStoresMarksAndSends)
{
    build();
    connectDevice();
    // An odd value that no default would produce, so finding it in modes[3] proves that the
    // working mode was copied there.
    DataCenter::activeMode.volumes[0] = -345;
    click(bar()->writeButton());
    WriteModeDialog* dialog = openOverlay<WriteModeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->modeButton(0)->isEnabled()); // the normal role may write MODE 1 and 2
    EXPECT_FALSE(bar()->modeSelector()->isEntryEnabled(3));
    click(dialog->modeButton(3));
    // Frames wait in a queue, so they are sent out before the written ones are counted.
    flushWrites();
    EXPECT_EQ(openOverlay<WriteModeDialog>(), nullptr);
    EXPECT_EQ(DataCenter::modes[3].volumes[0], -345);
    // One bit for each stored mode: MODE 4 has index 3, so the mask becomes 8. The same bit lets
    // the mode selector offer the entry, which was disabled before the write.
    EXPECT_EQ(DataCenter::savedModes, 1 << 3);
    EXPECT_TRUE(bar()->modeSelector()->isEntryEnabled(3));
    const std::vector<Bytes> saves = framesWithCode(SaveMessage::kCode);
    ASSERT_EQ(saves.size(), 1u);
    // Byte 3 of the save frame carries the mode's index, counted from 0.
    EXPECT_EQ(saves[0][3], 3);
}

TEST_F(HomePageTest, DismissedWriteDialogStoresAndSendsNothing)
{
    build();
    connectDevice();
    click(bar()->writeButton());
    WriteModeDialog* dialog = openOverlay<WriteModeDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Flushed although nothing should be waiting: a frame still in the queue would otherwise go
    // unseen by the check for none.
    flushWrites();
    EXPECT_EQ(openOverlay<WriteModeDialog>(), nullptr);
    EXPECT_EQ(DataCenter::savedModes, 0);
    EXPECT_TRUE(framesWithCode(SaveMessage::kCode).empty());
}

TEST_F(HomePageTest, WriteDialogReadsInOrderMarksCurrentAndStoredModesAndCancelsByKey)
{
    build();
    connectDevice();
    // Set before the dialog opens, which reads the mask and the active index as it is built, so no
    // notify() is needed.
    DataCenter::savedModes = 0b010010; // MODE 2 and MODE 5 stored
    DataCenter::activeIndex = 1;
    click(bar()->writeButton());
    WriteModeDialog* dialog = openOverlay<WriteModeDialog>();
    ASSERT_NE(dialog, nullptr);
    // Reading order: 1 2 3 on the first row, 4 5 6 below.
    for (int index = 0; index + 1 < WriteModeDialog::kModeCount; ++index) {
        // Positions are taken relative to the dialog so that buttons can be compared whatever
        // widget holds them. Index 2 is the one place where the next button starts a new row.
        const QPoint here = dialog->modeButton(index)->mapTo(dialog, QPoint());
        const QPoint next = dialog->modeButton(index + 1)->mapTo(dialog, QPoint());
        if (index == 2)
            EXPECT_GT(next.y(), here.y()) << "MODE 4 starts the second row";
        else
            EXPECT_TRUE(next.y() == here.y() && next.x() > here.x()) << "MODE " << index + 2;
    }
    EXPECT_EQ(dialog->modeNote(1)->text(), QStringLiteral("CURRENT · STORED"));
    EXPECT_EQ(dialog->modeNote(4)->text(), QStringLiteral("STORED"));
    EXPECT_TRUE(dialog->modeNote(0)->text().isEmpty());
    // Writing into another mode marks it stored at once.
    Effect::saveTo(2);
    // The open dialog follows the change without being opened again. Effect::saveTo marks the mode
    // in the store but writes no save frame itself, as the checks for no frames further down show.
    EXPECT_EQ(dialog->modeNote(2)->text(), QStringLiteral("STORED"));

    QTest::keyClick(dialog, Qt::Key_Escape);
    flushWrites();
    EXPECT_EQ(openOverlay<WriteModeDialog>(), nullptr);
    EXPECT_TRUE(framesWithCode(SaveMessage::kCode).empty());

    click(bar()->writeButton());
    dialog = openOverlay<WriteModeDialog>();
    ASSERT_NE(dialog, nullptr);
    click(dialog->cancelButton());
    flushWrites();
    EXPECT_EQ(openOverlay<WriteModeDialog>(), nullptr);
    // The two modes set at the start plus bit 2 from saveTo: 0b010010 becomes 0b010110. Neither
    // Escape nor CANCEL added a bit.
    EXPECT_EQ(DataCenter::savedModes, 0b010110);
    EXPECT_TRUE(framesWithCode(SaveMessage::kCode).empty());
}

TEST_F(HomePageTest, GreyModesCannotBeChosen)
{
    build();
    connectDevice();
    // Bits 0 and 2: MODE 1 and MODE 3 are stored, and MODE 2 between them is grey.
    DataCenter::savedModes = 0b000101;
    Effect::notify();
    SelectorBox* modes = bar()->modeSelector();
    EXPECT_TRUE(modes->isEntryEnabled(0));
    EXPECT_FALSE(modes->isEntryEnabled(1));
    EXPECT_TRUE(modes->isEntryEnabled(2));
    // A refused choice returns false and leaves the active mode alone. It sends nothing either:
    // after the valid choice below there is exactly one effect frame.
    EXPECT_FALSE(modes->choose(1));
    EXPECT_EQ(DataCenter::activeIndex, 0);
    EXPECT_TRUE(modes->choose(2));
    flushWrites();
    EXPECT_EQ(DataCenter::activeIndex, 2);
    EXPECT_EQ(modes->currentIndex(), 2);
    EXPECT_EQ(framesWithCode(EffectMessage::kCode).size(), 1u);
}

TEST_F(HomePageTest, PageSelectorsShowTheirPageAndTheCurrentOneStaysChecked)
{
    build();
    EXPECT_EQ(home->pageIndex(), 0);
    EXPECT_TRUE(bar()->pageButton(0)->isChecked());
    click(bar()->pageButton(2));
    EXPECT_EQ(home->pageIndex(), 2);
    // A checkable button would normally be switched off by a second click. The current page's
    // button has to stay checked, or no page would be marked as shown.
    click(bar()->pageButton(2));
    EXPECT_EQ(home->pageIndex(), 2);
    for (int i = 0; i < MyHomePage::kPageCount; ++i)
        EXPECT_EQ(bar()->pageButton(i)->isChecked(), i == 2);
    EXPECT_TRUE(home->page(2)->isVisible());
    EXPECT_FALSE(home->page(0)->isVisible());
}

// Only the shown page is built at start; another is built when first chosen
// and shows what the store holds by then.
TEST_F(HomePageTest, APageBuiltOnFirstUseShowsWhatChangedBeforeIt)
{
    build();
    EXPECT_EQ(home->findChildren<EqualizerPage*>().size(), 0u);
    // Gains are held in hundredths of a dB, so 450 must appear as 4.50. The page can only get it
    // by reading the store when it is built, since the notification comes before the page exists.
    DataCenter::activeMode.equalizers[0][5].gain = 450;
    Equalizer::notify(); // nobody shows it yet
    click(bar()->pageButton(1));
    const auto pages = home->findChildren<EqualizerPage*>();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages.front()->isVisible());
    EXPECT_EQ(pages.front()->gainBox(5)->text(), QStringLiteral("4.50"));
    // Chosen again, the same page is shown, not a new one.
    click(bar()->pageButton(0));
    click(bar()->pageButton(1));
    EXPECT_EQ(home->findChildren<EqualizerPage*>().size(), 1u);
    EXPECT_EQ(home->page(1), pages.front());
}

TEST_F(HomePageTest, SaveAppendsTheExtensionOnlyWhenItIsMissing)
{
    build();
    struct Case {
        QString chosen;
        QString written;
    };
    // Upper and lower case do not matter, and a name is kept only if it ends in the extension:
    // other.txt gets .tuner added behind its own ending.
    const std::vector<Case> cases = {
        {"plain", "plain.tuner"},
        {"upper.TUNER", "upper.TUNER"},
        {"mixed.Tuner", "mixed.Tuner"},
        {"other.txt", "other.txt.tuner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        files.savePath = folder.filePath(c.chosen);
        click(bar()->saveButton());
        EXPECT_TRUE(QFile::exists(folder.filePath(c.written)));
        // Where an extension was added, the name as chosen must not exist as well, which would
        // mean a second file had been written.
        if (c.written != c.chosen) {
            EXPECT_FALSE(QFile::exists(folder.filePath(c.chosen)));
        }
    }
    EXPECT_EQ(files.saveTitles.back(), QStringLiteral("Save the console's values"));
    EXPECT_EQ(files.extensions.back(), QStringLiteral("tuner"));
    // The exact length shows that the whole preset reached the disk and not just its beginning.
    EXPECT_EQ(QFile(folder.filePath("plain.tuner")).size(), 22005);
}

// SAVE offers a name that says which DSP, which mode and which day, in the
// folder last chosen (across runs), not the program's working folder.
TEST_F(HomePageTest, SaveSuggestsModelModeAndDateInTheLastFolderUsed)
{
    build();
    // Without a remembered folder the first case has to start in the documents folder.
    QSettings().remove(QLatin1String(FileDialogs::kFolderKey));
    LocalClock::setFixed(LocalDateTime{2026, 3, 7, 10, 0, 0});
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    struct Case {
        std::string model;
        int mode;
        QString folder;
        QString suggested;
    };
    // The order matters. Saving in the first case makes the temporary folder the last one used,
    // which the second and third expect. The model of the second is 7 characters and 2 NUL bytes,
    // so the length 9 is given: a plain literal would stop at the first NUL. The name drops those
    // bytes. In the third, the slash, the colon and the star each become a hyphen.
    const std::vector<Case> cases = {
        {"", 0, documents, "KORVELL MODE 1 2026-03-07.tuner"},
        {std::string("DSP-816\0\0", 9), 1, folder.path(), "DSP-816 MODE 2 2026-03-07.tuner"},
        {"A/B:C*", 5, folder.path(), "A-B-C- MODE 6 2026-03-07.tuner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suggested.toStdString());
        DataCenter::model = c.model;
        DataCenter::activeIndex = c.mode;
        files.savePath = folder.filePath(QStringLiteral("door"));
        click(bar()->saveButton());
        ASSERT_FALSE(files.startPaths.empty());
        // The dialog notes its start path before it answers, so the last entry belongs to the
        // click just made.
        EXPECT_EQ(files.startPaths.back(), QDir(c.folder).filePath(c.suggested));
    }
    // A cancelled dialog keeps the folder; a folder that is gone falls back to the documents.
    files.savePath.reset();
    click(bar()->saveButton());
    EXPECT_EQ(QSettings().value(QLatin1String(FileDialogs::kFolderKey)).toString(), folder.path());
    QSettings().setValue(QLatin1String(FileDialogs::kFolderKey), folder.filePath(QStringLiteral("gone")));
    EXPECT_EQ(FileDialogs::startFolder(), documents);
    // The settings outlive this test, so the folder that does not exist is not left behind in
    // them.
    QSettings().remove(QLatin1String(FileDialogs::kFolderKey));
}

TEST_F(HomePageTest, CancelledFileDialogsChangeNothing)
{
    build();
    // An empty optional is the scripted dialog's way of saying that the user cancelled.
    files.savePath.reset();
    files.openPath.reset();
    click(bar()->saveButton());
    click(bar()->importButton());
    EXPECT_EQ(openOverlay<ImportDialog>(), nullptr);
    // The temporary folder is new for each test, so an empty one proves that no file was written.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(HomePageTest, ImportLoadsThePresetAndSendsTheFirstSlice)
{
    build();
    connectDevice();
    DataCenter::source = 3;
    const QString preset = folder.filePath("show.tuner");
    ASSERT_TRUE(Config6::save(preset.toStdString()));
    // The store is moved away from the saved value first; otherwise finding source 3 after the
    // import would prove nothing.
    DataCenter::source = 0;
    Source::notify();
    files.openPath = preset;
    ConsoleCapture console;
    click(bar()->importButton());
    flushWrites();
    ImportDialog* dialog = openOverlay<ImportDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DataCenter::source, 3);
    EXPECT_EQ(bar()->sourceSelector()->currentIndex(), 3);
    int importFrames = 0;
    for (const Bytes& frame : writtenFrames())
        importFrames += frame[0] == 0xFA ? 1 : 0;
    // Frames of the import begin with 0xFA. Only the first slice goes out unasked; the rest of the
    // import depends on the replies published below.
    EXPECT_EQ(importFrames, 1);
    for (int i = 0; i < 7; ++i)
        publish(topics::kImport, 1);
    // The seventh confirmation completes the import, and the dialog closes by itself with the
    // result true, which it also prints to the console.
    EXPECT_EQ(openOverlay<ImportDialog>(), nullptr);
    EXPECT_TRUE(console.contains("ImportDialog true"));
}

TEST_F(HomePageTest, ABrokenPresetShowsWhyAndImportsNothing)
{
    build();
    connectDevice();
    const QString broken = folder.filePath("broken.tuner");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The hex escape ends before the "s", which is no hex digit, so the file holds 5 + 1 + 5 = 11
    // bytes: the start of a preset and then far too little data.
    file.write("TUNER\x06short");
    // Closed before the import so that the bytes are on disk and the file is read as it stands
    // here.
    file.close();
    files.openPath = broken;
    DataCenter::source = 2;
    click(bar()->importButton());
    flushWrites();
    EXPECT_EQ(openOverlay<ImportDialog>(), nullptr);
    EXPECT_TRUE(Toast::lastText().startsWith(QStringLiteral("The preset was not loaded: ")));
    // A toast with nothing behind the prefix would pass the check above, so its length is compared
    // too.
    EXPECT_GT(Toast::lastText().size(), QStringLiteral("The preset was not loaded: ").size());
    EXPECT_EQ(DataCenter::source, 2);
    // Connecting alone leaves no written frames, so a frame found here could only come from the
    // import.
    EXPECT_TRUE(writtenFrames().empty());
}

#if defined(__unix__)
// A device that never ends and a FIFO that never opens are refused at once,
// with a reason, and nothing is sent.
TEST_F(HomePageTest, ImportRefusesADeviceAndAFifo)
{
    build();
    connectDevice();
    testing::UnwrittenFifo fifo(std::filesystem::path(folder.filePath("pipe.tuner").toStdU16String()));
    // If the FIFO could not be made, the import would fail because the file is missing and not
    // because of its type.
    ASSERT_TRUE(fifo.made());
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no end to
    // read to. The type must therefore be checked before the content is read, or the test would
    // hang here.
    for (const QString& special : {QStringLiteral("/dev/zero"), QString::fromStdU16String(fifo.path().u16string())}) {
        SCOPED_TRACE(special.toStdString());
        files.openPath = special;
        click(bar()->importButton());
        flushWrites();
        EXPECT_EQ(openOverlay<ImportDialog>(), nullptr);
        EXPECT_TRUE(Toast::lastText().startsWith(QStringLiteral("The preset was not loaded: "))) << Toast::lastText().toStdString();
        EXPECT_TRUE(Toast::lastText().contains(QStringLiteral("not a regular file"))) << Toast::lastText().toStdString();
        EXPECT_TRUE(writtenFrames().empty());
    }
}
#endif

TEST_F(HomePageTest, FileErrorsAreToldInTheInterfacesLanguage)
{
    // Set before build() so that the page is made in Chinese from the start.
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    build();
    connectDevice();
    const QString missing = folder.filePath(QStringLiteral("missing.tuner"));
    files.openPath = missing;
    click(bar()->importButton());
    // The toast joins three parts: what failed, the quoted path and the system's reason, all in
    // the active language.
    EXPECT_EQ(Toast::lastText(),
              QStringLiteral("预设未载入：无法打开“%1”：文件或文件夹不存在").arg(missing));
    files.savePath = folder.filePath(QStringLiteral("no-such-folder/door-setup"));
    click(bar()->saveButton());
    // The path in the message ends in .tuner, although the dialog returned it without: the
    // extension is added before writing, and the message names the file that was really tried.
    EXPECT_EQ(Toast::lastText(), QStringLiteral("预设未保存：无法写入“%1.tuner”：文件或文件夹不存在")
                                     .arg(folder.filePath(QStringLiteral("no-such-folder/door-setup"))));
    // Only EXPECT is used above, so this line is reached even after a failed check; an ASSERT
    // would return before it.
    AppLocalizations::setActive(AppLocalizations::Form::English);
}

// Needs no fixture, as savePath only works on the text. Only the very end of the name counts, so
// a.tuner.bak gets the extension again, and "tuner" without a dot is a plain name.
TEST(HomePagePaths, PresetSavePath)
{
    EXPECT_EQ(PresetSaver::savePath("a"), QStringLiteral("a.tuner"));
    EXPECT_EQ(PresetSaver::savePath("a.TUNER"), QStringLiteral("a.TUNER"));
    EXPECT_EQ(PresetSaver::savePath("a.tuner.bak"), QStringLiteral("a.tuner.bak.tuner"));
    EXPECT_EQ(PresetSaver::savePath("tuner"), QStringLiteral("tuner.tuner"));
}

// For tests that need the real top-level window. Each makes its own MainWindow, and the base
// class's plain window stays hidden.
class HomeInWindowTest : public testing::UiHostFixture {
protected:
    void TearDown() override
    {
        // The language chosen in a test would otherwise carry over into the next one.
        LocaleSetting::clear();
        UiHostFixture::TearDown();
    }
};

TEST_F(HomeInWindowTest, ALanguageSwitchKeepsTheSelectedPageAndTranslatesTheTexts)
{
    MainWindow main;
    main.setUpAndShow();
    LocaleSetting::setEnglish();
    // The switch may replace the home screen once events are handled, so the page is looked up
    // only after this.
    QApplication::processEvents();
    auto* home = qobject_cast<MyHomePage*>(main.app()->home());
    ASSERT_NE(home, nullptr);
    QTest::mouseClick(home->commandBar()->pageButton(3), Qt::LeftButton);
    EXPECT_EQ(home->commandBar()->writeButton()->text(), QStringLiteral("WRITE"));
    LocaleSetting::setChinese();
    QApplication::processEvents();
    auto* rebuilt = qobject_cast<MyHomePage*>(main.app()->home());
    ASSERT_NE(rebuilt, nullptr);
    // The language switch builds a new home screen. The old pointer is only compared and not used
    // again, since its object may already be deleted.
    EXPECT_NE(rebuilt, home);
    // The new page opens where the old one stood, so the index is kept outside the widget. This is
    // why the fixture calls forgetRememberedPage before and after a test.
    EXPECT_EQ(rebuilt->pageIndex(), 3);
    EXPECT_TRUE(rebuilt->commandBar()->pageButton(3)->isChecked());
    EXPECT_EQ(rebuilt->commandBar()->writeButton()->text(), QStringLiteral("写入DSP"));
    EXPECT_EQ(rebuilt->title(), QStringLiteral("KORVELL"));
}

TEST_F(HomeInWindowTest, TheCloseButtonClosesTheWindow)
{
    MainWindow main;
    main.setUpAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto* home = qobject_cast<MyHomePage*>(main.app()->home());
    ASSERT_NE(home, nullptr);
    // A button with NoFocus takes the keyboard focus neither by Tab nor by a click, so a stray
    // space key cannot close the window.
    EXPECT_EQ(home->headerBar()->closeButton()->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(home->headerBar()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(main.isVisible());
}

TEST_F(HomeInWindowTest, DraggingTheHeaderBarMovesTheWindow)
{
    MainWindow main;
    main.setUpAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto* home = qobject_cast<MyHomePage*>(main.app()->home());
    ASSERT_NE(home, nullptr);
    HeaderBar* header = home->headerBar();
    const QPoint before = main.pos();
    const QPoint grab(400, 20);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, grab);
    // Built by hand to look like a move during a drag: no button changed, but the left one is
    // held. The global position is worked out while the window is still in its old place.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(30, 40)), header->mapToGlobal(QPointF(grab + QPoint(30, 40))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, grab + QPoint(30, 40));
    EXPECT_EQ(main.pos(), before + QPoint(30, 40));
}

TEST_F(HomeInWindowTest, HeaderButtonsAndDoubleClickMinimiseAndMaximise)
{
    MainWindow main;
    main.setUpAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    HeaderBar* header = qobject_cast<MyHomePage*>(main.app()->home())->headerBar();
    EXPECT_EQ(header->maximizeButton()->toolTip(), QStringLiteral("Maximise"));
    QTest::mouseClick(header->maximizeButton(), Qt::LeftButton);
    EXPECT_TRUE(main.isMaximized());
    EXPECT_EQ(header->maximizeButton()->toolTip(), QStringLiteral("Restore size"));
    // The bar's double-click does the same as the button, in both directions: it restores a
    // maximised window and maximises a normal one.
    QTest::mouseDClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(400, 20));
    EXPECT_FALSE(main.isMaximized());
    QTest::mouseDClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(400, 20));
    EXPECT_TRUE(main.isMaximized());
    // A double-click on a button is that button's, not the bar's.
    QTest::mouseDClick(header->verifyButton(), Qt::LeftButton);
    EXPECT_TRUE(main.isMaximized());
    QTest::mouseClick(header->minimizeButton(), Qt::LeftButton);
    // The window was maximised before, and its state can hold both flags at once, so the one flag
    // is tested and not the whole value.
    EXPECT_TRUE(main.windowState().testFlag(Qt::WindowMinimized));
}

TEST_F(HomeInWindowTest, EdgesAndCornersResizeButNeverBelowTheMinimum)
{
    MainWindow main;
    main.setUpAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.setGeometry(100, 80, 1300, 640);
    // Drags from a point inside the window by an offset. The global position is taken before the
    // move is sent, because a left or top edge shifts the window's own origin.
    const auto drag = [&main](QPoint from, QPoint by) {
        QTest::mousePress(&main, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), main.mapToGlobal(QPointF(from + by)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &move);
        QTest::mouseRelease(&main, Qt::LeftButton, Qt::NoModifier, from + by);
    };
    struct Case {
        const char* what;
        QPoint from; // in the window before the drag
        QPoint by;
        QRect expected;
    };
    // Each case starts from the geometry the one before it left, so the order counts. Third case:
    // the height 670 less 200 would be 470, below the minimum of 600. The bottom edge stays at 80
    // + 670 = 750, so the top stops at 150. Fourth: 8 pixels from the left still counts as the
    // corner, so both edges move. Last: 1380 less 500 would be 880, and the width stops at 1024.
    const Case cases[] = {
        {"bottom-right corner", {1298, 638}, {50, 30}, {100, 80, 1350, 670}},
        {"left edge", {1, 300}, {-20, 0}, {80, 80, 1370, 670}},
        {"top edge past the minimum", {600, 1}, {0, 200}, {80, 150, 1370, 600}},
        {"top-left corner, the corner reach", {8, 1}, {-10, -10}, {70, 140, 1380, 610}},
        {"right edge past the minimum", {1378, 300}, {-500, 0}, {70, 140, 1024, 610}},
    };
    for (const Case& c : cases) {
        // Checked before the drag, so that a point which misses the border is reported as such and
        // not only as a wrong geometry.
        EXPECT_NE(main.edgesAt(c.from), Qt::Edges()) << c.what;
        drag(c.from, c.by);
        EXPECT_EQ(main.geometry(), c.expected) << c.what;
    }
    EXPECT_EQ(main.edgesAt(QPoint(600, 300)), Qt::Edges()) << "the middle is content";
    main.showMaximized();
    EXPECT_EQ(main.edgesAt(QPoint(1, 300)), Qt::Edges()) << "a maximised window has no border";
}

TEST_F(HomeInWindowTest, SizePlaceAndMaximisedStateAreRememberedAcrossRestarts)
{
    {
        MainWindow first;
        first.setUpAndShow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        first.setGeometry(60, 70, 1400, 700);
        // The inner scopes stand for runs of the program: the window is closed and destroyed
        // before the next one is made and reads what was remembered.
        first.close();
    }
    {
        MainWindow second;
        second.setUpAndShow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
        EXPECT_EQ(second.geometry(), QRect(60, 70, 1400, 700));
        // Closing while maximised must store that state without replacing the normal size, which
        // the third window needs when it is restored.
        second.showMaximized();
        second.close();
    }
    MainWindow third;
    third.setUpAndShow();
    EXPECT_TRUE(third.isMaximized());
    third.showNormal();
    EXPECT_EQ(third.size(), QSize(1400, 700)) << "the normal size under the maximised one";
}

} // namespace
} // namespace korvell
