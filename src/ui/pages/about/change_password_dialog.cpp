#include "ui/pages/about/change_password_dialog.h"

#include "core/session/device_session.h"
#include "ui/home/offline_guard.h"
#include "ui/localization/bilingual.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast.h"
#include "ui/widgets/click_button.h"

#include <QLabel>

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace korvell {

ChangePasswordDialog::ChangePasswordDialog(QWidget* host)
    : ModalOverlay(host, {300, 200}, bilingual("Changing Password", "修改密码"))
{
    setDismissible(true);
    titleLabel()->setAlignment(Qt::AlignCenter);
    _password = _makeField(bilingual("Enter new password", "输入新密码"));
    _confirmation = _makeField(bilingual("Confirm new password", "确认新密码"));
    contentLayout()->addWidget(_password);
    contentLayout()->addWidget(_confirmation);
    _ok = new ClickButton(bilingual("OK", "确定"), panel());
    _ok->setMinimumWidth(100);
    _ok->setOnPressed([this] { _confirm(); });
    contentLayout()->addWidget(_ok, 0, Qt::AlignHCenter);
}

void ChangePasswordDialog::open()
{
    ModalOverlay::open();
    _password->setFocus(Qt::OtherFocusReason);
}

QLineEdit* ChangePasswordDialog::_makeField(const QString& hint)
{
    auto* field = new QLineEdit(panel());
    field->setPlaceholderText(hint);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(kMaxDigits);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), field));
    field->setAlignment(Qt::AlignCenter);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    // Each digit shows as the bullet "•".
    field->setStyleSheet(theme::dialogFieldStyleSheet(20));
    return field;
}

void ChangePasswordDialog::_confirm()
{
    const QString password = _password->text();
    if (password.isEmpty() && _confirmation->text().isEmpty())
        return;
    if (password != _confirmation->text()) {
        Toast::showText(bilingual("Please confirm that the passwords are the same!", "请确认密码是一致的！"));
        return;
    }
    bool ok = false;
    const int number = password.toInt(&ok);
    if (!ok)
        return;
    // The link may have dropped while the dialog was open: the DSP would never
    // get the new password, yet the console would ask with it.
    if (!OfflineGuard::allows(OfflineGuard::Command::PasswordChange) || !DeviceSession::instance().changePassword(number))
        return;
    finish(1);
}

} // namespace korvell
