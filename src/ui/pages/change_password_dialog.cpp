/*
 * Builds a small fixed-size modal form with two masked fields and an OK button, and turns two
 * matching entries into one PasswordMessage. Both fields come from _makeField, so they accept the
 * same input. OK leads to _confirm, whose checks each return early and leave the dialog open; the
 * message goes out and the dialog is accepted after all of them pass.
 */
#include "ui/pages/change_password_dialog.h"

#include "core/protocol/message/password_message.h"
#include "core/protocol/message_center.h"
#include "ui/localization/bilingual.h"
#include "ui/shell/toast.h"
#include "ui/widgets/click_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace korvell {

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setFixedSize(300, 200);
    setWindowTitle(bilingual("Changing Password", "修改密码"));
    setStyleSheet(QStringLiteral("QDialog { background: #424242; } QLabel { color: white; font-size: 16px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 12);
    auto* title = new QLabel(bilingual("Changing Password", "修改密码"), this);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    _password = _makeField(bilingual("Enter new password", "输入新密码"));
    _confirmation = _makeField(bilingual("Confirm new password", "确认新密码"));
    layout->addWidget(_password);
    layout->addWidget(_confirmation);
    _ok = new ClickButton(bilingual("OK", "确定"), this);
    _ok->setMinimumWidth(100);
    _ok->setOnPressed([this] { _confirm(); });
    layout->addWidget(_ok, 0, Qt::AlignHCenter);
    setFocusProxy(_password);
    // Asks for the focus from the event loop, once the constructor has returned. The field is also
    // the timer's context object, so the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, _password, [field = _password] { field->setFocus(Qt::OtherFocusReason); });
}

QLineEdit* ChangePasswordDialog::_makeField(const QString& hint)
{
    auto* field = new QLineEdit(this);
    field->setPlaceholderText(hint);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(kMaxDigits);
    // The lower bound of 0 lets a field be emptied again. The 6 repeats kMaxDigits, so a new limit
    // has to be set in both places. The field owns the validator and deletes it.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), field));
    field->setAlignment(Qt::AlignCenter);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    // 8226 is the bullet "•".
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid black;"
                                        " border-radius: 2px; font-size: 20px; lineedit-password-character: 8226; }"));
    return field;
}

void ChangePasswordDialog::_confirm()
{
    const QString password = _password->text();
    // Silent only when both fields are empty. With "12" in one and nothing in the other, the
    // comparison below fails and the toast appears.
    if (password.isEmpty() && _confirmation->text().isEmpty())
        return;
    if (password != _confirmation->text()) {
        Toast::showText(bilingual("Please confirm that the passwords are the same!", "请确认密码是一致的！"));
        return;
    }
    bool ok = false;
    // With at most six digits the largest entry is 999999, which fits an int.
    const int number = password.toInt(&ok);
    if (!ok)
        return;
    MessageCenter::sendMessage(PasswordMessage(number));
    accept();
}

} // namespace korvell
