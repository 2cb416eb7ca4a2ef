#pragma once

#include "core/models/listener_handle.h"
#include "ui/home/modal_overlay.h"

#include <array>

namespace korvell {

class ClickButton;

// "Select mode": the WRITE dialog. Six buttons, MODE 1 / 3 / 5 over
// MODE 2 / 4 / 6; MODE 1 and MODE 2 only for the role that may write them.
// Pressing MODE n stores the working set into slot n - 1 (Effect::saveTo) and
// closes with n - 1. Dismissing it stores nothing. Redrawn when Device notifies.
class WriteModeDialog : public ModalOverlay {
    Q_OBJECT

public:
    explicit WriteModeDialog(QWidget* host);

    ClickButton* modeButton(int modeIndex) const { return _buttons.at(modeIndex); }

private:
    void redraw();

    std::array<ClickButton*, 6> _buttons{};
    ListenerHandle _deviceListener;
};

} // namespace korvell
