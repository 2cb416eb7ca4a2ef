#pragma once

#include "ui/home/modal_overlay.h"

namespace korvell {

class ClickButton;

// Asks before the DSP is switched to Bluetooth slave mode, saying what it
// changes (no control panel, no Bluetooth music) and how to undo it. SWITCH TO
// SLAVE MODE (or Enter) closes it with 1, CANCEL (or Escape) with 0; a click
// outside closes it without a result.
class SlaveConfirmDialog : public ModalOverlay {
    Q_OBJECT

public:
    static constexpr int kConfirmed = 1;

    explicit SlaveConfirmDialog(QWidget* host);

    ClickButton* cancelButton() const { return _cancel; }
    ClickButton* okButton() const { return _ok; }

private:
    ClickButton* _cancel = nullptr;
    ClickButton* _ok = nullptr;
};

} // namespace korvell
