#include "ui/home/import_dialog.h"

#include "core/bus/topics.h"
#include "core/models/device.h"
#include "core/protocol/message2/import_message.h"
#include "core/protocol/message_center.h"
#include "ui/localization/bilingual.h"

#include <QProgressBar>

namespace korvell {

ImportDialog::ImportDialog(QWidget* host)
    : ProgressDialog(host, bilingual("Importing", "正在导入"),
                     bilingual("The device stopped answering. The preset was not completely imported.",
                               "设备未应答，预设没有完整导入。"),
                     bilingual("The connection was lost. The preset was not completely imported.",
                               "连接已断开，预设没有完整导入。"))
{
    setDismissible(true);
    _import = TopicSubscription(topics::kImport, [this](int) { onAcknowledged(); });
    // The bar shows the count; a Device notification only repaints it.
    _deviceListener = Device::instance().addListener([this] { bar()->update(); });
}

void ImportDialog::onAcknowledged()
{
    if (isFinished())
        return;
    ++_ackCount;
    setProgress(double(_ackCount) / kAcknowledgements);
    keepAlive();
    MessageCenter::sendMessage(ImportMessage(_ackCount));
    if (_ackCount == kAcknowledgements) {
        finish(1);
        Device::refresh();
    }
}

void ImportDialog::dispose()
{
    _import.reset();
    _deviceListener.reset();
    ProgressDialog::dispose();
}

} // namespace korvell
