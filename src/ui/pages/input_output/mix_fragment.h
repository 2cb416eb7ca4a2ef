#pragma once

#include "ui/pages/input_output/route_fragment.h"

namespace korvell {

class CheckButton;
class InputCard;
class MixSlotEntry;

// The mixing panel, in two stages: a high-level input card is dragged into a
// free mixing slot, then the slot's card is dragged onto the outputs (0 to 13).
// The header column carries the frequency-mixing switch.
class MixFragment : public RouteFragment {
    Q_OBJECT

public:
    static constexpr int kOutputColumns = 14;

    explicit MixFragment(QWidget* parent = nullptr);

    // A high-level input card is being dragged towards the slots.
    bool isDraggingInput() const { return _draggingInput; }

    MixSlotEntry* slotEntry(int slot) const;
    InputCard* inputCard(int input) const;
    CheckButton* frequencyMixSwitch() const { return _switch; }

protected:
    void buildSources(QVBoxLayout* layout) override;
    void redrawSources() override;
    QWidget* makeHeaderMiddle() override;
    QString routedName(int key) const override;
    void dropOnOutput(int output, int payload) override;

private:
    void _setDraggingInput(bool dragging);
    void _redrawSlotOutlines();

    bool _draggingInput = false;
    CheckButton* _switch = nullptr;
    std::vector<MixSlotEntry*> _slots;
    std::vector<InputCard*> _inputs;
    ListenerHandle _frequencyMixListener;
};

} // namespace korvell
