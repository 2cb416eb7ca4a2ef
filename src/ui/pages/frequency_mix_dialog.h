#pragma once

#include "core/models/listener_handle.h"

#include <QDialog>

namespace korvell {

class RichSlider;
class RoundedCheckButton;

// Front/rear frequency mixing of version-1 devices: the on/off switch and the
// FL/FR and RL/RR shares. Every change goes to the DSP at once. The dialog has
// no close button; a click outside it closes it.
class FrequencyMixDialog : public QDialog {
    Q_OBJECT

public:
    explicit FrequencyMixDialog(QWidget* parent = nullptr);

    RoundedCheckButton* switchButton() const { return _switch; }
    RichSlider* frontSlider() const { return _front; }
    RichSlider* rearSlider() const { return _rear; }

private:
    void _redraw();

    RoundedCheckButton* _switch = nullptr;
    RichSlider* _front = nullptr;
    RichSlider* _rear = nullptr;
    ListenerHandle _listener;
};

} // namespace korvell
