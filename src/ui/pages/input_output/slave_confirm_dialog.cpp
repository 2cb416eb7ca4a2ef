#include "ui/pages/input_output/slave_confirm_dialog.h"

#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

SlaveConfirmDialog::SlaveConfirmDialog(QWidget* host)
    : ModalOverlay(host, {300, 160}, bilingual("Confirm set to slave mode?", "确认设置为从模式？"))
{
    setDismissible(true);
    auto* warning = new QLabel(bilingual("Cannot connect to the control panel and cannot play Bluetooth music!",
                                         "注意：启用从模式后，将不能连接控制面板，且不能播放蓝牙音乐！"),
                               panel());
    warning->setObjectName(QStringLiteral("warning"));
    warning->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    warning->setWordWrap(true);
    contentLayout()->addWidget(warning, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setOnPressed([this] { finish(0); });
    _ok = new ClickButton(bilingual("OK", "确定"), panel());
    _ok->setOnPressed([this] { finish(kConfirmed); });
    for (ClickButton* button : {_cancel, _ok}) {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    contentLayout()->addLayout(buttons);
    setConfirmKeys([this] { _ok->click(); }, [this] { _cancel->click(); });
}

} // namespace korvell
