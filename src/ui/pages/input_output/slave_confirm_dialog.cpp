/*
 * Builds a modal question with a warning text and two buttons, and turns the answer into a result
 * code. Both the buttons and the confirm keys end in finish(), with kConfirmed for the switch and
 * 0 for cancel, so a caller should act on kConfirmed alone.
 */
#include "ui/pages/input_output/slave_confirm_dialog.h"

#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

SlaveConfirmDialog::SlaveConfirmDialog(QWidget* host)
    : ModalOverlay(host, {400, 230}, bilingual("Switch the DSP to Bluetooth slave mode?", "将DSP切换为蓝牙从模式？"))
{
    setDismissible(true);
    titleLabel()->setWordWrap(true);
    auto* warning = new QLabel(
        bilingual("In slave mode the DSP follows another Bluetooth master. While it is on, the control panel cannot "
                  "connect to the DSP and the DSP does not play Bluetooth music.\n\nTo undo it, untick BLUETOOTH SLAVE "
                  "on this page while the console is connected.",
                  "从模式下，DSP跟随另一台蓝牙主机。开启期间，控制面板无法连接DSP，DSP也不能播放蓝牙音乐。\n\n"
                  "如需撤销，请在控制台已连接时，在本页取消勾选“蓝牙从模式”。"),
        panel());
    warning->setObjectName(QStringLiteral("warning"));
    warning->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    warning->setWordWrap(true);
    // Stretch 1 hands the spare height to the warning, which keeps the buttons at the bottom of
    // the panel.
    contentLayout()->addWidget(warning, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setOnPressed([this] { finish(0); });
    _ok = new ClickButton(bilingual("SWITCH TO SLAVE MODE", "切换为从模式"), panel());
    _ok->setOnPressed([this] { finish(kConfirmed); });
    for (ClickButton* button : {_cancel, _ok}) {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    contentLayout()->addLayout(buttons);
    // The keys click the buttons instead of calling finish() themselves, so key and mouse share
    // one path.
    setConfirmKeys([this] { _ok->click(); }, [this] { _cancel->click(); });
}

} // namespace korvell
