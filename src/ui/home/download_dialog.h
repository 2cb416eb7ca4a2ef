#pragma once

#include "core/util/listener_handle.h"
#include "ui/home/progress_dialog.h"

namespace korvell {

// "Initializing": the download of the DSP's parameters after a connection (or
// a factory restore). Starts the shown progress at 0, follows
// the download's progress whenever Device notifies, and closes with true when
// the download is complete. Dismissible only when opened by a factory
// restore; either way a lost link or a download that stops moving closes it.
class DownloadDialog : public ProgressDialog {
    Q_OBJECT

public:
    DownloadDialog(QWidget* host, bool dismissible);

protected:
    void dispose() override;

private:
    void redraw();

    ListenerHandle _finished;
    ListenerHandle _deviceListener;
    double _shown = -1.0;
};

} // namespace korvell
