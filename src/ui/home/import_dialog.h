#pragma once

#include "core/bus/topic_subscription.h"
#include "core/models/listener_handle.h"
#include "ui/home/progress_dialog.h"
#include "ui/home/scheduled_timer.h"

#include <array>
#include <chrono>

class QLabel;

namespace korvell {

// "Importing": drives the import of the store into the DSP. The home screen has
// sent slice 0; every acknowledgement ("kite-topic-import") counts and sends
// the next slice; the seventh sends slice 7, closes with true and redraws every
// screen. Dismissible; a lost link or 15 seconds without an acknowledgement
// close it with a toast.
//
// The pieces of a slice go out one per pause, so the progress is predictable:
// the bar, the line under it ("Slice 3 of 8 · 37 % · 6 s left") and the time
// left follow the pieces written since the slice was sent, not only the
// acknowledgements.
class ImportDialog : public ProgressDialog {
    Q_OBJECT

public:
    static constexpr int kAcknowledgements = 7;
    static constexpr std::chrono::milliseconds kRefresh{100};

    explicit ImportDialog(QWidget* host);

    int ackCount() const { return _ackCount; }
    double importProgress() const { return progress(); }
    QLabel* detailLabel() const { return _detail; }
    // Pieces the dialog waits for (slices 0 .. kAcknowledgements - 1) and those
    // estimated written by now.
    int totalPieces() const { return _totalPieces; }
    int piecesDone() const;

protected:
    void dispose() override;

private:
    void onAcknowledged();
    void _showProgress();

    int _ackCount = 0;
    std::array<int, kAcknowledgements> _slicePieces{};
    int _totalPieces = 0;
    std::chrono::milliseconds _sliceSent{0};
    QLabel* _detail = nullptr;
    ScheduledTimer _refresh;
    TopicSubscription _import;
    ListenerHandle _deviceListener;
};

} // namespace korvell
