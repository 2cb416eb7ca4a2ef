/*
 * Builds the warning panel and wires each of its three buttons to one outcome. Saving passes this
 * dialog to PresetSaver and does not finish it, cancelling finishes it with 0, and restoring
 * resets through DeviceSession, finishes with 1 and then announces the download. The confirm keys
 * click the buttons instead of calling the handlers, so keyboard and mouse take the same paths.
 */
#include "ui/pages/about/restore_dialog.h"

#include "core/session/device_session.h"
#include "ui/home/preset_saver.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korvell {

RestoreDialog::RestoreDialog(QWidget* host)
    : ModalOverlay(host, {480, 160},
                   bilingual("Restore factory settings: all six modes, names and the password are erased on the DSP",
                             "恢复出厂设置：DSP 上的全部六个模式、名称和密码都将被清除"))
{
    setObjectName(QStringLiteral("restoreDialog"));
    setDismissible(true);
    titleLabel()->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    titleLabel()->setWordWrap(true);
    auto* advice = new QLabel(bilingual("To keep the console's values, save them to a file first.",
                                        "如需保留控制台的参数，请先将其保存到文件。"),
                              panel());
    advice->setObjectName(QStringLiteral("saveAdvice"));
    advice->setWordWrap(true);
    advice->setStyleSheet(QStringLiteral("color: #C9CBD2; font-size: 12px;"));
    contentLayout()->addWidget(advice);

    auto* buttons = new QHBoxLayout();
    _save = new ClickButton(bilingual("SAVE FIRST", "先保存"), panel());
    _save->setObjectName(QStringLiteral("saveFirst"));
    _save->setOnPressed([this] { PresetSaver::save(this); });
    buttons->addWidget(_save);
    buttons->addStretch(1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setOnPressed([this] { finish(0); });
    _restore = new ClickButton(bilingual("RESTORE FACTORY SETTINGS", "恢复出厂设置"), panel());
    _restore->setObjectName(QStringLiteral("restoreFactorySettings"));
    _restore->setOnPressed([this] { _restoreFactorySettings(); });
    // All three buttons get the same minimum width, but _save already sits in the row before the
    // stretch. Adding only the other two here puts them after it, so CANCEL and RESTORE end up at
    // the right edge.
    for (ClickButton* button : {_save, _cancel, _restore}) {
        button->setMinimumWidth(80);
        if (button != _save)
            buttons->addWidget(button);
    }
    contentLayout()->addStretch(1);
    contentLayout()->addLayout(buttons);
    setConfirmKeys([this] { _restore->click(); }, [this] { _cancel->click(); });
}

void RestoreDialog::_restoreFactorySettings()
{
    DeviceSession& session = DeviceSession::instance();
    session.restoreFactorySettings();
    // The dialog finishes before the download is announced. Nothing after this call touches a
    // member, as session refers to the shared DeviceSession and not to anything the dialog holds.
    finish(1);
    // The home screen opens the initialisation dialog; the DSP's next download fills the store.
    session.announceDownload(DeviceSession::DownloadCause::FactoryRestore);
}

} // namespace korvell
