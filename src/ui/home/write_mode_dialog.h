#pragma once

#include "core/util/listener_handle.h"
#include "ui/home/modal_overlay.h"

#include <array>

class QLabel;

namespace korvell {

class ClickButton;

// "Select mode": the WRITE dialog. Six buttons in reading order, MODE 1 / 2 / 3
// over MODE 4 / 5 / 6, each with a note under it when it is the mode being
// tuned or a mode already stored in the DSP; MODE 1 and MODE 2 only for the
// role that may write them. Pressing MODE n stores the working set into slot
// n - 1 (Effect::saveTo) and closes with n - 1. CANCEL, Escape or a click
// outside store nothing. Redrawn when Device or Effect notifies.
class WriteModeDialog : public ModalOverlay {
    Q_OBJECT

public:
    static constexpr int kModeCount = 6;
    static constexpr int kModesPerRow = 3;

    explicit WriteModeDialog(QWidget* host);

    ClickButton* modeButton(int modeIndex) const { return _buttons.at(modeIndex); }
    // The note under a mode: "CURRENT", "STORED", both, or empty.
    QLabel* modeNote(int modeIndex) const { return _notes.at(modeIndex); }
    ClickButton* cancelButton() const { return _cancel; }

private:
    void redraw();

    std::array<ClickButton*, kModeCount> _buttons{};
    std::array<QLabel*, kModeCount> _notes{};
    ClickButton* _cancel = nullptr;
    ListenerHandle _deviceListener;
    ListenerHandle _effectListener;
};

} // namespace korvell
