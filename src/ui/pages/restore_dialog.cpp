/*
 * Asks before a factory restore and, on OK, sends the reset message, resets the local store,
 * refreshes the device model and announces the start of initialisation on the topic bus. CANCEL
 * closes without any of these steps.
 */
#include "ui/pages/restore_dialog.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/models/device.h"
#include "core/protocol/message/reset_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

namespace {
// "kite-topic-init-started" payload after a factory restore: the dialog may be dismissed.
constexpr int kInitAfterRestore = 1;
} // namespace

// As a popup, the dialog also closes on a click outside it, which leaves everything as it was,
// just like CANCEL.
RestoreDialog::RestoreDialog(QWidget* parent) : QDialog(parent, Qt::Popup)
{
    setFixedSize(300, 100);
    setAttribute(Qt::WA_StyledBackground);
    // The QDialog selector also matches this subclass, while the buttons are matched by neither
    // rule.
    setStyleSheet(QStringLiteral("QDialog { background: #424242; border-radius: 4px; }"
                                 "QLabel { color: white; font-size: 14px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 12);
    auto* question = new QLabel(bilingual("Restore to factory configuration?", "确定还原为出厂配置？"), this);
    question->setObjectName(QStringLiteral("question"));
    layout->addWidget(question);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), this);
    _cancel->setOnPressed([this] { reject(); });
    _ok = new ClickButton(bilingual("OK", "确定"), this);
    _ok->setOnPressed([this] { _restore(); });
    for (ClickButton* button : {_cancel, _ok}) {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

// The order counts: accept comes before the publish, so this popup is closed by the time a
// subscriber opens its own dialog. No result of sendMessage is looked at; the local steps follow
// in any case.
void RestoreDialog::_restore()
{
    MessageCenter::sendMessage(ResetMessage());
    DataCenter::reset();
    Device::refresh();
    accept();
    // The home screen opens the initialisation dialog; the DSP's next download fills the store.
    TopicBus::instance().publish(topics::kInitStarted, kInitAfterRestore);
}

} // namespace korvell
