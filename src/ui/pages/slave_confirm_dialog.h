#pragma once

#include <QDialog>

namespace korvell {

class ClickButton;

// Asks before the DSP is switched to Bluetooth slave mode, which cuts the
// control panel and Bluetooth music. Accepted only by OK.
class SlaveConfirmDialog : public QDialog {
    Q_OBJECT

public:
    explicit SlaveConfirmDialog(QWidget* parent = nullptr);

    ClickButton* cancelButton() const { return _cancel; }
    ClickButton* okButton() const { return _ok; }

private:
    ClickButton* _cancel = nullptr;
    ClickButton* _ok = nullptr;
};

} // namespace korvell
