#include "ui/pages/about/restore_dialog.h"

#include "core/session/device_session.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korvell {

RestoreDialog::RestoreDialog(QWidget* host)
    : ModalOverlay(host, {380, 140},
                   bilingual("Restore factory settings: all six modes, names and the password are erased on the DSP",
                             "恢复出厂设置：DSP 上的全部六个模式、名称和密码都将被清除"))
{
    setObjectName(QStringLiteral("restoreDialog"));
    setDismissible(true);
    titleLabel()->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    titleLabel()->setWordWrap(true);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setOnPressed([this] { finish(0); });
    _ok = new ClickButton(bilingual("OK", "确定"), panel());
    _ok->setOnPressed([this] { _restore(); });
    for (ClickButton* button : {_cancel, _ok}) {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    contentLayout()->addStretch(1);
    contentLayout()->addLayout(buttons);
    setConfirmKeys([this] { _ok->click(); }, [this] { _cancel->click(); });
}

void RestoreDialog::_restore()
{
    DeviceSession& session = DeviceSession::instance();
    session.restoreFactorySettings();
    finish(1);
    // The home screen opens the initialisation dialog; the DSP's next download fills the store.
    session.announceDownload(DeviceSession::DownloadCause::FactoryRestore);
}

} // namespace korvell
