#pragma once

#include <QDialog>

#include <functional>

namespace korvell {

class ClickButton;

// "Confirm reset?" with CANCEL and OK. OK runs the owner's reset and then closes;
// CANCEL only closes.
class ResetDialog : public QDialog {
    Q_OBJECT

public:
    ResetDialog(std::function<void()> onReset, QWidget* parent);

    ClickButton* cancelButton() const { return _cancel; }
    ClickButton* okButton() const { return _ok; }

private:
    ClickButton* _cancel = nullptr;
    ClickButton* _ok = nullptr;
};

} // namespace korvell
