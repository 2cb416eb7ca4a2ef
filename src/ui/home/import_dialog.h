#pragma once

#include "core/bus/topic_subscription.h"
#include "core/models/listener_handle.h"
#include "ui/home/progress_dialog.h"

namespace korvell {

// "Importing": drives the import of the store into the DSP. The home screen has
// sent slice 0; every acknowledgement ("kite-topic-import") counts, moves the
// bar to count / 7 and sends the next slice; the seventh sends slice 7, closes
// with true and redraws every screen. Dismissible; a lost link or 15 seconds
// without an acknowledgement close it with a toast.
class ImportDialog : public ProgressDialog {
    Q_OBJECT

public:
    static constexpr int kAcknowledgements = 7;

    explicit ImportDialog(QWidget* host);

    int ackCount() const { return _ackCount; }
    double importProgress() const { return progress(); }

protected:
    void dispose() override;

private:
    void onAcknowledged();

    int _ackCount = 0;
    TopicSubscription _import;
    ListenerHandle _deviceListener;
};

} // namespace korvell
