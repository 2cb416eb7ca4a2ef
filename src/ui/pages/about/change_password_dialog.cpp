/*
 * Collects a new password in two masked fields and passes it to DeviceSession as a number. Typing
 * is limited to digits by the field's validator, but completeness and equality are checked only in
 * _confirm(), which every way of accepting goes through. A failed check shows the error line and
 * leaves the dialog open; success finishes with 1, the value AboutPage waits for before it shows
 * its toast.
 */
#include "ui/pages/about/change_password_dialog.h"

#include "core/session/device_password.h"
#include "core/session/device_session.h"
#include "ui/home/offline_guard.h"
#include "ui/localization/bilingual.h"
#include "ui/localization/password_text.h"
#include "ui/shell/theme.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace korvell {

ChangePasswordDialog::ChangePasswordDialog(QWidget* host)
    : ModalOverlay(host, {320, 300}, bilingual("Changing Password", "修改密码"))
{
    setObjectName(QStringLiteral("changePasswordDialog"));
    setDismissible(true);
    titleLabel()->setAlignment(Qt::AlignCenter);
    auto* rule = new QLabel(PasswordText::rule(), panel());
    rule->setObjectName(QStringLiteral("passwordRule"));
    rule->setAlignment(Qt::AlignCenter);
    rule->setStyleSheet(QStringLiteral("color: #C9CBD2; font-size: 12px;"));
    contentLayout()->addWidget(rule);
    _password = _addField(bilingual("New password", "新密码"));
    _confirmation = _addField(bilingual("Confirm new password", "确认新密码"));
    _error = new QLabel(panel());
    _error->setObjectName(QStringLiteral("passwordError"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: #FF6B5E; font-size: 12px;"));
    // The error line takes no room until _showError() has a text to show.
    _error->hide();
    contentLayout()->addWidget(_error);
    contentLayout()->addStretch(1);

    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setObjectName(QStringLiteral("cancel"));
    // An empty result tells the opener that nothing was changed.
    _cancel->setOnPressed([this] { finish(std::nullopt); });
    _ok = new ClickButton(bilingual("OK", "确定"), panel());
    _ok->setObjectName(QStringLiteral("ok"));
    _ok->setOnPressed([this] { _confirm(); });
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    for (ClickButton* button : {_cancel, _ok}) {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    contentLayout()->addLayout(buttons);
    // The keys click the buttons instead of calling the handlers directly, so keyboard and mouse
    // share one path.
    setConfirmKeys([this] { _ok->click(); }, [this] { _cancel->click(); });
}

void ChangePasswordDialog::open()
{
    ModalOverlay::open();
    // Set after the base class has opened the dialog, so that nothing it does with the focus
    // during that call wins.
    _password->setFocus(Qt::OtherFocusReason);
}

QLineEdit* ChangePasswordDialog::_addField(const QString& label)
{
    auto* caption = new QLabel(label, panel());
    caption->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    auto* field = new QLineEdit(panel());
    caption->setBuddy(field);
    field->setAccessibleName(label);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(DevicePassword::kDigits);
    // The pattern also accepts an empty or partial entry, so the user can delete and retype
    // freely; a too short password is caught in _confirm(). The field owns the validator.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setAlignment(Qt::AlignCenter);
    field->setFixedHeight(36);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    // Each digit shows as the bullet "•".
    field->setStyleSheet(theme::dialogFieldStyleSheet(20));
    contentLayout()->addWidget(caption);
    contentLayout()->addWidget(field);
    return field;
}

// An empty text hides the line, and a null field leaves the focus where it is; _confirm() uses
// both to clear an old message.
void ChangePasswordDialog::_showError(const QString& text, QLineEdit* field)
{
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

void ChangePasswordDialog::_confirm()
{
    // The first field is judged alone, so "12345" brings up the six-digit message whatever the
    // second field holds.
    const std::optional<int> number = DevicePassword::parse(_password->text().toStdString());
    if (!number) {
        _showError(PasswordText::notSixDigits(), _password);
        return;
    }
    // Comparing the texts also covers the second field's format: once it equals a valid first
    // field, it needs no parse of its own. "123456" against "123457" stops here.
    if (_confirmation->text() != _password->text()) {
        _showError(bilingual("The two passwords are not the same. Please type the new password again in both fields.",
                             "两次输入的密码不一致，请在两个输入框中重新输入新密码。"),
                   _confirmation);
        return;
    }
    // A message from an earlier attempt no longer applies once both checks have passed.
    _showError(QString(), nullptr);
    // The link may have dropped while the dialog was open: the DSP would never
    // get the new password, yet the console would ask with it.
    if (!OfflineGuard::allows(OfflineGuard::Command::PasswordChange) || !DeviceSession::instance().changePassword(*number))
        return;
    // Reached only when changePassword() returned true; on a refusal the dialog stays open with
    // both entries intact.
    finish(1);
}

} // namespace korvell
