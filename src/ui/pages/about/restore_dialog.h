#pragma once

#include "ui/home/modal_overlay.h"

namespace korvell {

class ClickButton;

// Asks before the DSP is restored to its factory configuration, saying what is
// erased. OK (or Enter) sends the reset, puts the store back to the factory
// sets, redraws every screen and announces the download that follows; CANCEL,
// Escape or a click outside changes nothing.
class RestoreDialog : public ModalOverlay {
    Q_OBJECT

public:
    explicit RestoreDialog(QWidget* host);

    ClickButton* cancelButton() const { return _cancel; }
    ClickButton* okButton() const { return _ok; }

private:
    void _restore();

    ClickButton* _cancel = nullptr;
    ClickButton* _ok = nullptr;
};

} // namespace korvell
