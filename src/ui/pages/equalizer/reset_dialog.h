#pragma once

#include "ui/home/modal_overlay.h"

#include <functional>

namespace korvell {

class ClickButton;

// "Confirm reset?" with CANCEL and OK, drawn inside the window. OK runs the
// owner's reset and then closes; CANCEL, a click beside it or Escape only close.
class ResetDialog : public ModalOverlay {
    Q_OBJECT

public:
    ResetDialog(std::function<void()> onReset, QWidget* host);

    ClickButton* cancelButton() const { return _cancel; }
    ClickButton* okButton() const { return _ok; }

private:
    std::function<void()> _onReset;
    ClickButton* _cancel = nullptr;
    ClickButton* _ok = nullptr;
};

} // namespace korvell
