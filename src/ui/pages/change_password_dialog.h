#pragma once

#include <QDialog>

class QLineEdit;

namespace korvell {

class ClickButton;

// Changes the DSP's connect password: the new password twice, digits only, at
// most six, hidden as typed. OK sends it when both fields agree; nothing waits
// for an answer. The password is never written anywhere but to the DSP.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxDigits = 6;

    explicit ChangePasswordDialog(QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return _password; }
    QLineEdit* confirmationField() const { return _confirmation; }
    ClickButton* okButton() const { return _ok; }

private:
    QLineEdit* _makeField(const QString& hint);
    void _confirm();

    QLineEdit* _password = nullptr;
    QLineEdit* _confirmation = nullptr;
    ClickButton* _ok = nullptr;
};

} // namespace korvell
