#include "ui/pages/equalizer/reset_dialog.h"

#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korvell {

ResetDialog::ResetDialog(std::function<void()> onReset, QWidget* host)
    : ModalOverlay(host, {300, 100}, bilingual("Confirm reset?", "确认重置？")), _onReset(std::move(onReset))
{
    setObjectName(QStringLiteral("resetDialog"));
    setDismissible(true);
    titleLabel()->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setObjectName(QStringLiteral("cancel"));
    _cancel->setOnPressed([this] { finish(0); });
    _ok = new ClickButton(bilingual("OK", "确定"), panel());
    _ok->setObjectName(QStringLiteral("ok"));
    _ok->setOnPressed([this] {
        if (_onReset)
            _onReset();
        finish(1);
    });
    for (ClickButton* button : {_cancel, _ok}) {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    contentLayout()->addStretch(1);
    contentLayout()->addLayout(buttons);
}

} // namespace korvell
