/*
 * Builds a modal question from a title, a warning and two buttons, and gives the answer as the
 * dialog's result. The buttons' callbacks call reject() and accept(); Escape or closing the window
 * also ends in QDialog's reject, so a dismissed question counts as a refusal.
 */
#include "ui/pages/slave_confirm_dialog.h"

#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

SlaveConfirmDialog::SlaveConfirmDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    // The size doesn't follow the text, so both labels wrap; a longer translation has to fit into
    // 300 x 160.
    setFixedSize(300, 160);
    setWindowTitle(bilingual("BLUETOOTH SLAVE", "蓝牙从模式"));
    setStyleSheet(QStringLiteral("QDialog { background: #424242; } QLabel { color: white; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    auto* title = new QLabel(bilingual("Confirm set to slave mode?", "确认设置为从模式？"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500;"));
    title->setWordWrap(true);
    auto* warning = new QLabel(bilingual("Cannot connect to the control panel and cannot play Bluetooth music!",
                                         "注意：启用从模式后，将不能连接控制面板，且不能播放蓝牙音乐！"),
                               this);
    warning->setObjectName(QStringLiteral("warning"));
    warning->setStyleSheet(QStringLiteral("font-size: 13px;"));
    warning->setWordWrap(true);
    layout->addWidget(title);
    // The stretch factor gives the warning all spare height, which keeps the buttons at the bottom
    // edge.
    layout->addWidget(warning, 1);
    auto* buttons = new QHBoxLayout();
    // The stretch comes before the buttons and pushes them to the right.
    buttons->addStretch(1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), this);
    _cancel->setOnPressed([this] { reject(); });
    _ok = new ClickButton(bilingual("OK", "确定"), this);
    _ok->setOnPressed([this] { accept(); });
    for (ClickButton* button : {_cancel, _ok}) {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

} // namespace korvell
