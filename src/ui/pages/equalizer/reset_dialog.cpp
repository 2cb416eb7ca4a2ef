/*
 * Builds the confirmation shown before band gains are reset. question words the title for one or
 * two names, and the constructor adds the two buttons and ties the keys to them. The reset itself
 * is the caller's function; the dialog only decides whether it runs, then finishes with 1 for OK
 * or 0 for CANCEL.
 */
#include "ui/pages/equalizer/reset_dialog.h"

#include "core/store/limits.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korvell {

QString ResetDialog::question(const QStringList& outputNames)
{
    // The two names go in with one arg call, so a "%1" inside the first name is not taken for a
    // placeholder.
    if (outputNames.size() >= 2)
        return bilingual("Reset all %1 bands of %2 and %3 to 0 dB?", "将 %2 和 %3 的全部 %1 个频段重置为 0 dB？")
            .arg(kBandCount)
            .arg(outputNames[0], outputNames[1]);
    // value(0) gives an empty name for an empty list, where [0] would be out of bounds.
    return bilingual("Reset all %1 bands of %2 to 0 dB?", "将 %2 的全部 %1 个频段重置为 0 dB？")
        .arg(kBandCount)
        .arg(outputNames.value(0));
}

ResetDialog::ResetDialog(const QStringList& outputNames, std::function<void()> onReset, QWidget* host)
    : ModalOverlay(host, {360, 130}, question(outputNames)), _onReset(std::move(onReset))
{
    setObjectName(QStringLiteral("resetDialog"));
    setDismissible(true);
    titleLabel()->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    titleLabel()->setWordWrap(true);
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
    setConfirmKeys([this] { _ok->click(); }, [this] { _cancel->click(); });
}

} // namespace korvell
