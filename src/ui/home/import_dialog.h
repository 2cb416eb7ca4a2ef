#pragma once

#include "core/session/import_sequence.h"
#include "core/util/listener_handle.h"
#include "ui/home/progress_dialog.h"
#include "ui/home/scheduled_timer.h"

#include <array>
#include <chrono>

class QLabel;

namespace korvell {

// "Importing": follows the import of the store into the DSP. start() has the
// session send slice 0; every acknowledgement of the DSP counts (the session
// sends the next slice); the seventh, after which slice 7 is sent, closes it
// with true and every screen is redrawn. Closing it ends the import.
// Dismissible; a lost link or 15 seconds without an acknowledgement close it
// with a toast.
//
// The pieces of a slice go out one per pause, so the progress is predictable:
// the bar, the line under it ("Slice 3 of 8 · 37 % · 6 s left") and the time
// left follow the pieces written since the slice was sent, not only the
// acknowledgements.
class ImportDialog : public ProgressDialog {
    Q_OBJECT

public:
    static constexpr int kAcknowledgements = ImportSequence::kAcknowledgements;
    static constexpr std::chrono::milliseconds kRefresh{100};

    explicit ImportDialog(QWidget* host);

    // Starts the import: slice 0 goes out now.
    void start();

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
    void onAcknowledged(int acknowledged);
    void _showProgress();

    int _ackCount = 0;
    std::array<int, kAcknowledgements> _slicePieces{};
    int _totalPieces = 0;
    std::chrono::milliseconds _sliceSent{0};
    QLabel* _detail = nullptr;
    ScheduledTimer _refresh;
    ListenerHandle _import;
    ListenerHandle _deviceListener;
};

} // namespace korvell
