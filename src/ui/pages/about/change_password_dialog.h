#pragma once

#include "ui/home/modal_overlay.h"

class QLabel;
class QLineEdit;

namespace korvell {

class ClickButton;

// Changes the DSP's connect password: the new password twice, each in a
// labelled field, digits only, hidden as typed, under the rule the connect
// prompt keeps too (exactly six digits). OK or Enter sends it when both fields
// hold the same six digits; otherwise the error line says what is wrong and
// nothing is sent. Nothing waits for an answer. The password is never written
// anywhere but to the DSP. CANCEL, Escape or a click outside close the dialog
// without a result.
class ChangePasswordDialog : public ModalOverlay {
    Q_OBJECT

public:
    explicit ChangePasswordDialog(QWidget* host);

    // Shows the dialog with the keyboard focus in the new-password field.
    void open();

    QLineEdit* passwordField() const { return _password; }
    QLineEdit* confirmationField() const { return _confirmation; }
    QLabel* errorLine() const { return _error; }
    ClickButton* okButton() const { return _ok; }
    ClickButton* cancelButton() const { return _cancel; }

private:
    QLineEdit* _addField(const QString& label);
    void _confirm();
    void _showError(const QString& text, QLineEdit* field);

    QLineEdit* _password = nullptr;
    QLineEdit* _confirmation = nullptr;
    QLabel* _error = nullptr;
    ClickButton* _ok = nullptr;
    ClickButton* _cancel = nullptr;
};

} // namespace korvell
