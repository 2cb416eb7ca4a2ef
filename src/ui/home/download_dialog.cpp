/*
 * Follows the download of the device's parameters as a progress dialog. Each Device notification
 * compares the current progress with the value last shown, and the session's finished signal
 * closes the dialog with 1. Both listeners are dropped before the base class disposes of itself.
 */
#include "ui/home/download_dialog.h"

#include "core/models/device.h"
#include "core/session/device_session.h"
#include "core/session/parameter_view.h"
#include "ui/localization/bilingual.h"

namespace korvell {

DownloadDialog::DownloadDialog(QWidget* host, bool dismissible)
    : ProgressDialog(host, bilingual("Initializing", "正在初始化"),
                     bilingual("The device stopped sending its settings. Please connect again.",
                               "设备停止发送参数，请重新连接。"),
                     bilingual("The connection was lost during initialization.", "初始化时连接已断开。"))
{
    setDismissible(dismissible);
    DeviceSession& session = DeviceSession::instance();
    session.resetDownloadProgress(); // the bar starts empty
    _finished = session.onDownloadFinished([this] { finish(1); });
    _deviceListener = Device::instance().addListener([this] { redraw(); });
    redraw();
}

void DownloadDialog::redraw()
{
    // An unchanged value skips keepAlive(), so notifications about anything else don't count as
    // movement. _shown starts at -1.0, so the constructor's redraw gets through with a progress of
    // 0.
    if (ParameterView::downloadProgress() != _shown) {
        _shown = ParameterView::downloadProgress();
        setProgress(_shown);
        keepAlive();
    }
}

void DownloadDialog::dispose()
{
    _finished.reset();
    _deviceListener.reset();
    ProgressDialog::dispose();
}

} // namespace korvell
