#pragma once

#include "ui/home/modal_overlay.h"

#include <QStringList>

#include <functional>

namespace korvell {

class ClickButton;

// Asks before the band gains of the edited outputs are cleared, naming them
// ("Reset all 36 bands of Tweeter L to 0 dB?"), with CANCEL and OK, drawn inside
// the window. OK (or Enter) runs the owner's reset and then closes; CANCEL, a
// click beside it or Escape only close.
class ResetDialog : public ModalOverlay {
    Q_OBJECT

public:
    // outputNames: the one or two outputs whose bands are reset.
    ResetDialog(const QStringList& outputNames, std::function<void()> onReset, QWidget* host);
    static QString question(const QStringList& outputNames);

    ClickButton* cancelButton() const { return _cancel; }
    ClickButton* okButton() const { return _ok; }

private:
    std::function<void()> _onReset;
    ClickButton* _cancel = nullptr;
    ClickButton* _ok = nullptr;
};

} // namespace korvell
