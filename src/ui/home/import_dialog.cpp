/*
 * Estimates how far a preset import has come from two inputs: acknowledgements, which move it on
 * by whole slices, and the time since the last one, which fills in the pieces between. start()
 * subscribes to the session, and onAcknowledged() restarts the slice clock and redraws the line.
 * _showProgress() arms its own next pass, so the display keeps moving while no acknowledgement
 * comes. The last acknowledgement finishes the dialog with 1, and dispose() stops the timer and
 * drops both handles.
 */
#include "ui/home/import_dialog.h"

#include "core/models/device.h"
#include "core/session/device_session.h"
#include "core/util/scheduler.h"
#include "ui/localization/bilingual.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korvell {

ImportDialog::ImportDialog(QWidget* host)
    : ProgressDialog(host, bilingual("Importing", "正在导入"),
                     bilingual("The device stopped answering. The preset was not completely imported.",
                               "设备未应答，预设没有完整导入。"),
                     bilingual("The connection was lost. The preset was not completely imported.",
                               "连接已断开，预设没有完整导入。"))
{
    setDismissible(true);
    for (int slice = 0; slice < kAcknowledgements; ++slice) {
        _slicePieces[static_cast<std::size_t>(slice)] = ImportSequence::pieces(slice);
        _totalPieces += _slicePieces[static_cast<std::size_t>(slice)];
    }
    // The _showProgress() call below already measures from here; left at 0, the whole clock
    // reading would count as elapsed time.
    _sliceSent = Scheduler::current().now();

    _detail = new QLabel(panel());
    _detail->setObjectName(QStringLiteral("importDetail"));
    _detail->setAlignment(Qt::AlignCenter);
    _detail->setStyleSheet(QStringLiteral("color: #C8CAD0; font-size: 12px;"));
    _detail->setAccessibleName(bilingual("Import progress", "导入进度"));
    contentLayout()->addWidget(_detail);
    bar()->setAccessibleName(bilingual("Import progress", "导入进度"));

    // The bar shows the count; a Device notification only repaints it.
    _deviceListener = Device::instance().addListener([this] { bar()->update(); });
    _showProgress();
}

void ImportDialog::start()
{
    _import = DeviceSession::instance().import([this](int acknowledged) { onAcknowledged(acknowledged); });
}

// Adds whole acknowledged slices to a time estimate for the current one. With slices of 10 and 12
// pieces, one acknowledgement and five pauses elapsed give 15; however long the wait, it stops at
// 21.
int ImportDialog::piecesDone() const
{
    int done = 0;
    for (int slice = 0; slice < std::min(_ackCount, kAcknowledgements); ++slice)
        done += _slicePieces[static_cast<std::size_t>(slice)];
    if (_ackCount < kAcknowledgements) {
        // One piece per pause since the slice went out; the last one waits for its acknowledgement.
        const auto elapsed = Scheduler::current().now() - _sliceSent;
        const int written = static_cast<int>(elapsed / ImportSequence::kPiecePause);
        done += std::clamp(written, 0, _slicePieces[static_cast<std::size_t>(_ackCount)] - 1);
    }
    return done;
}

void ImportDialog::_showProgress()
{
    if (isFinished())
        return;
    const int done = piecesDone();
    const double share = _totalPieces > 0 ? double(done) / _totalPieces : 0.0;
    setProgress(share);
    const auto left = (_totalPieces - done) * ImportSequence::kPiecePause;
    // Rounds up, so 2300 ms reads 3 s and 0 appears only when nothing is left.
    const long long seconds = (left.count() + 999) / 1000;
    _detail->setText(bilingual("Slice %1 of %2 · %3 % · %4 s left", "第 %1/%2 片 · %3% · 剩余 %4 秒")
                         .arg(std::min(_ackCount + 1, ImportSequence::kSliceCount))
                         .arg(ImportSequence::kSliceCount)
                         .arg(static_cast<int>(share * 100))
                         .arg(seconds));
    _refresh.start(kRefresh, [this] { _showProgress(); });
}

void ImportDialog::onAcknowledged(int acknowledged)
{
    if (isFinished())
        return;
    _ackCount = acknowledged;
    _sliceSent = Scheduler::current().now();
    // Only an acknowledgement gets here, not the refresh pass, so a silent device still times out
    // although the bar has been moving.
    keepAlive();
    if (_ackCount == kAcknowledgements) {
        // The session redraws every screen once the dialog has closed.
        setProgress(1.0);
        finish(1);
        return;
    }
    _showProgress();
}

void ImportDialog::dispose()
{
    _refresh.cancel();
    _import.reset();
    _deviceListener.reset();
    ProgressDialog::dispose();
}

} // namespace korvell
