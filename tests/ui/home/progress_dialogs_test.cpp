/*
 * Checks how the progress dialogs for downloads and imports follow the device and when they close.
 * Tests open a dialog through open(), whose close handler fills closed and result, and then play
 * the device's part by publishing topics, setting the download progress or dropping the link. Time
 * passes when a test advances the manual clock, so waits and write pacing can be checked to the
 * second. For imports, the slices sent are read back from the written frames and compared with
 * piece counts worked out from the messages themselves.
 */
#include "core/bus/topics.h"
#include "core/localization/app_localizations.h"
#include "core/models/device.h"
#include "core/store/data_center.h"
#include "ui/home/import_dialog.h"
#include "ui/home/download_dialog.h"
#include "core/protocol/v2/import_message.h"
#include "core/protocol/message_center.h"

#include "home_fixture.h"

#include <QLabel>
#include <QProgressBar>

#include <cmath>

namespace korvell {
namespace {

class ProgressDialogTest : public testing::UiHostFixture {
protected:
    void SetUp() override
    {
        UiHostFixture::SetUp();
        showWindow();
    }

    template <typename T>
    T* open(T* dialog)
    {
        // The handler is set before open(), so a dialog that closes while opening is recorded too.
        dialog->setOnClosed([this](ModalOverlay::Result r) {
            closed = true;
            result = r;
        });
        dialog->open();
        return dialog;
    }

    // Slices of the import frames written so far (version-2 frames, code 2).
    std::vector<int> importSlices() const
    {
        // A frame counts when it starts with 0xFA and has 2 in byte 4; byte 5 is then the slice
        // number. The length test comes first, so byte 5 exists whenever it is read.
        std::vector<int> slices;
        for (const Bytes& frame : writtenFrames())
            if (frame.size() > 5 && frame[0] == 0xFA && frame[4] == 2)
                slices.push_back(frame[5]);
        return slices;
    }

    // Pieces of 20 bytes that slice is written in.
    static int piecesOf(int slice) { return static_cast<int>((ImportMessage(slice, DeviceParameterSet::storedValues()).build().size() + 19) / 20); }
    // The pieces of the slices the dialog waits to be acknowledged.
    static int awaitedPieces()
    {
        // Each slice is rounded up to whole pieces before the sum, as a piece does not span two
        // slices: 41 bytes give (41 + 19) / 20 = 3 pieces, 40 bytes give 2.
        int pieces = 0;
        for (int slice = 0; slice < ImportDialog::kAcknowledgements; ++slice)
            pieces += piecesOf(slice);
        return pieces;
    }

    // Stays true once a dialog has closed, so a test that opens a second one must reset it.
    bool closed = false;
    // Has no value when the dialog closes without a result, which differs from Result(0), the
    // value the tests expect after a timeout.
    ModalOverlay::Result result;
};

TEST_F(ProgressDialogTest, DownloadDialogStartsEmptyFollowsTheDownloadAndClosesWhenItEnds)
{
    // A share left over from an earlier download; opening the dialog has to put it back to zero.
    DataCenter::downloadProgress = 0.7;
    auto* dialog = open(new DownloadDialog(window.get(), false));
    EXPECT_EQ(DataCenter::downloadProgress, 0.0);
    EXPECT_EQ(dialog->bar()->value(), 0);
    // The bar counts in thousandths, so 40 of 100 stands at 400.
    Device::setDownloadProgress(100, 40);
    EXPECT_EQ(dialog->bar()->value(), 400);
    EXPECT_FALSE(closed);
    Device::setDownloadProgress(100, 100);
    ASSERT_TRUE(closed);
    EXPECT_EQ(result, ModalOverlay::Result(1));
    // A subscription left behind would let a later download reach a dialog that is already closed.
    EXPECT_EQ(TopicBus::instance().subscriberCount(topics::kDownloadFinished), 0u);
}

TEST_F(ProgressDialogTest, DownloadDialogIsDismissibleOnlyAfterAFactoryRestore)
{
    auto* afterConnection = open(new DownloadDialog(window.get(), false));
    // The point lies near the window's corner, outside the dialog's panel. With false passed to
    // the constructor the click must leave the dialog open.
    QTest::mouseClick(afterConnection, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(closed);
    publish(topics::kDownloadFinished, 0);
    ASSERT_TRUE(closed);

    closed = false;
    auto* afterRestore = open(new DownloadDialog(window.get(), true));
    QTest::mouseClick(afterRestore, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(result.has_value());
}

TEST_F(ProgressDialogTest, AStalledDownloadClosesTheDialogWithAToast)
{
    open(new DownloadDialog(window.get(), false));
    clock.advance(std::chrono::seconds(10));
    // The inline note in numbers: the wait is 15 seconds, and the clock stands at 24 when the
    // dialog is still open. Without the restart it would have closed at 15; with it, the end comes
    // at 10 + 15 = 25.
    Device::setDownloadProgress(100, 50); // progress starts the wait over
    clock.advance(std::chrono::seconds(14));
    EXPECT_FALSE(closed);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(closed);
    EXPECT_EQ(result, ModalOverlay::Result(0));
    EXPECT_TRUE(Toast::lastText().contains(QStringLiteral("stopped sending")));
}

TEST_F(ProgressDialogTest, ALostLinkClosesTheDownloadDialogWithAToast)
{
    connectDevice();
    open(new DownloadDialog(window.get(), false));
    platform.injectConnectionState(kDeviceId, BlueConnectionState::disconnected);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(Toast::lastText().contains(QStringLiteral("connection was lost")));
    // The wait for a stalled download must be cancelled too, or it would still be pending here.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(ProgressDialogTest, ImportDialogSendsTheNextSliceOnEachAcknowledgement)
{
    connectDevice();
    auto* dialog = open(new ImportDialog(window.get()));
    dialog->start(); // slice 0 goes out
    // Three acknowledgements send slices 1, 2 and 3 after the slice 0 that start() sent.
    for (int i = 0; i < 3; ++i)
        publish(topics::kImport, 1);
    flushWrites();
    EXPECT_EQ(dialog->ackCount(), 3);
    EXPECT_EQ(importSlices(), (std::vector<int>{0, 1, 2, 3}));
    // Slice 3 is written but not acknowledged: the bar stops one piece short of its end.
    const int done = piecesOf(0) + piecesOf(1) + piecesOf(2) + piecesOf(3) - 1;
    EXPECT_EQ(dialog->piecesDone(), done);
    EXPECT_EQ(dialog->bar()->value(), std::lround(1000.0 * done / awaitedPieces()));
    // These bring the count to six, which still leaves the dialog open. The seventh sends slice 7,
    // the last one, and closes the dialog without waiting for that slice to be acknowledged.
    for (int i = 0; i < 3; ++i)
        publish(topics::kImport, 1);
    EXPECT_FALSE(closed);
    publish(topics::kImport, 1);
    flushWrites();
    ASSERT_TRUE(closed);
    EXPECT_EQ(result, ModalOverlay::Result(1));
    EXPECT_EQ(importSlices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    publish(topics::kImport, 1); // the acknowledgement of slice 7 finds no one
    flushWrites();
    EXPECT_EQ(importSlices().size(), 8u);
}

// The pacing makes the import predictable: the line under the bar counts the
// slices, the share of the pieces written and the seconds left, in both languages.
TEST_F(ProgressDialogTest, ImportProgressShowsTheSliceThePercentageAndTheTimeLeft)
{
    connectDevice();
    const int total = awaitedPieces();
    // Ten milliseconds for each piece left, rounded up to whole seconds: 101 pieces are 1010 ms,
    // and (1010 + 999) / 1000 gives 2.
    const auto secondsLeft = [total](int done) { return ((total - done) * 10 + 999) / 1000; };
    auto* dialog = open(new ImportDialog(window.get()));
    dialog->start();
    EXPECT_EQ(dialog->detailLabel()->text(), QStringLiteral("Slice 1 of 8 · 0 % · %1 s left").arg(secondsLeft(0)));

    // 50 pieces later, half way through slice 0 at the most.
    clock.advance(std::chrono::milliseconds(500));
    // 500 ms at 10 ms a piece allow 50 pieces, but the last piece of a slice counts only once the
    // slice is acknowledged, hence the cap at one less.
    const int half = std::min(50, piecesOf(0) - 1);
    EXPECT_EQ(dialog->piecesDone(), half);
    EXPECT_EQ(dialog->detailLabel()->text(), QStringLiteral("Slice 1 of 8 · %1 % · %2 s left")
                                                 .arg(100 * half / total)
                                                 .arg(secondsLeft(half)));

    // An acknowledgement takes the count to the next slice at once.
    flushWrites();
    publish(topics::kImport, 1);
    EXPECT_EQ(dialog->piecesDone(), piecesOf(0));
    EXPECT_TRUE(dialog->detailLabel()->text().startsWith(QStringLiteral("Slice 2 of 8 · ")));

    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    // The clock moves on before the text is read, so the test does not ask the language switch
    // alone to rewrite the line.
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(dialog->detailLabel()->text().startsWith(QStringLiteral("第 2/8 片 · "))) << dialog->detailLabel()->text().toStdString();
    EXPECT_TRUE(dialog->detailLabel()->text().contains(QStringLiteral("剩余")));
    // The active language is static and outlives the test, so it is put back for those that
    // follow. The checks above are EXPECTs, so a mismatch there still reaches this line.
    AppLocalizations::setActive(AppLocalizations::Form::English);
    EXPECT_FALSE(dialog->detailLabel()->accessibleName().isEmpty());
}

TEST_F(ProgressDialogTest, AnImportWithoutAcknowledgementsEndsWithAToast)
{
    open(new ImportDialog(window.get()))->start();
    // One acknowledgement arrives and then none for 15 seconds, so the import ends part of the way
    // through.
    publish(topics::kImport, 1);
    clock.advance(std::chrono::seconds(15));
    ASSERT_TRUE(closed);
    EXPECT_EQ(result, ModalOverlay::Result(0));
    EXPECT_TRUE(Toast::lastText().contains(QStringLiteral("not completely imported")));
}

} // namespace
} // namespace korvell
