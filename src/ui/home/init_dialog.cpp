/*
 * Mirrors DataCenter::initProgress in the bar. Each Device notification runs redraw(), and the
 * finished topic closes the dialog with 1, which disposes both subscriptions.
 */
#include "ui/home/init_dialog.h"

#include "core/bus/topics.h"
#include "core/models/device.h"
#include "core/store/data_center.h"
#include "ui/localization/bilingual.h"

namespace korvell {

InitDialog::InitDialog(QWidget* host, bool dismissible)
    : ProgressDialog(host, bilingual("Initializing", "正在初始化"),
                     bilingual("The device stopped sending its settings. Please connect again.",
                               "设备停止发送参数，请重新连接。"),
                     bilingual("The connection was lost during initialization.", "初始化时连接已断开。"))
{
    setDismissible(dismissible);
    DataCenter::initProgress = 0.0; // the bar starts empty; nobody is told
    _finished = TopicSubscription(topics::kInitFinished, [this](int) { finish(1); });
    _deviceListener = Device::instance().addListener([this] { redraw(); });
    redraw();
}

void InitDialog::redraw()
{
    // A notification that leaves the value unchanged is no sign of life: keepAlive() runs only
    // when the progress has moved.
    if (DataCenter::initProgress != _shown) {
        _shown = DataCenter::initProgress;
        setProgress(_shown);
        keepAlive();
    }
}

void InitDialog::dispose()
{
    _finished.reset();
    _deviceListener.reset();
    ProgressDialog::dispose();
}

} // namespace korvell
