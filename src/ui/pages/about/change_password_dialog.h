#pragma once

#include "ui/home/modal_overlay.h"

class QLineEdit;

namespace korvell {

class ClickButton;

// Changes the DSP's connect password: the new password twice, digits only, at
// most six, hidden as typed. OK sends it when both fields agree; nothing waits
// for an answer. The password is never written anywhere but to the DSP. A click
// outside closes the dialog without a result.
class ChangePasswordDialog : public ModalOverlay {
    Q_OBJECT

public:
    static constexpr int kMaxDigits = 6;

    explicit ChangePasswordDialog(QWidget* host);

    // Shows the dialog with the keyboard focus in the new-password field.
    void open();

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
