#pragma once

#include "core/util/listener_handle.h"
#include "ui/home/modal_overlay.h"

namespace korvell {

class RichSlider;
class RoundedCheckButton;

// Front/rear frequency mixing of version-1 devices: the on/off switch and the
// FL/FR and RL/RR shares. Every change goes to the DSP at once. The dialog has
// no close button; a click outside it closes it.
class FrequencyMixDialog : public ModalOverlay {
    Q_OBJECT

public:
    explicit FrequencyMixDialog(QWidget* host);

    RoundedCheckButton* switchButton() const { return _switch; }
    RichSlider* frontSlider() const { return _front; }
    RichSlider* rearSlider() const { return _rear; }

protected:
    void dispose() override;

private:
    void _redraw();

    RoundedCheckButton* _switch = nullptr;
    RichSlider* _front = nullptr;
    RichSlider* _rear = nullptr;
    ListenerHandle _listener;
};

} // namespace korvell
