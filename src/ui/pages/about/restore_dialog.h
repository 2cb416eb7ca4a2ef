#pragma once

#include "ui/home/modal_overlay.h"

namespace korvell {

class ClickButton;

// Asks before the DSP is restored to its factory configuration, saying what is
// erased and offering to save the console's values to a file first (SAVE
// FIRST keeps the dialog open). RESTORE FACTORY SETTINGS (or Enter) sends the
// reset, puts the store back to the factory sets, redraws every screen and
// announces the download that follows; CANCEL, Escape or a click outside
// change nothing.
class RestoreDialog : public ModalOverlay {
    Q_OBJECT

public:
    explicit RestoreDialog(QWidget* host);

    ClickButton* saveButton() const { return _save; }
    ClickButton* cancelButton() const { return _cancel; }
    ClickButton* restoreButton() const { return _restore; }

private:
    void _restoreFactorySettings();

    ClickButton* _save = nullptr;
    ClickButton* _cancel = nullptr;
    ClickButton* _restore = nullptr;
};

} // namespace korvell
