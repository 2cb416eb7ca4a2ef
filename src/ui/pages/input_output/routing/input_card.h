#pragma once

#include "ui/pages/input_output/routing/drag_card.h"

namespace korvell {

class EditableLabel;
class FittedLabel;
class IconButton;
class PhaseToggle;

// A 70 x 50 outlined card for one input or mixing slot: its name in a 20-high
// line, then its phase toggle, and for a mixing slot a close cross in the top
// right corner. An active card can be dragged and its toggle acts; an inactive
// one shows the toggle's text grey and stays put.
class InputCard : public DragCard {
    Q_OBJECT

public:
    static constexpr int kWidth = 70;
    static constexpr int kHeight = 50;

    enum class Name { Editable, Fixed };

    InputCard(Name name, bool closable, QWidget* parent = nullptr);

    // Exactly one of the two exists, as chosen at construction.
    EditableLabel* editableName() const { return _editable; }
    FittedLabel* fixedName() const { return _fixed; }
    PhaseToggle* phaseToggle() const { return _toggle; }
    IconButton* closeCross() const { return _cross; }

    void setName(const QString& name);
    QString name() const;
    void setState(bool inverted, bool active);
    bool isActive() const { return isDraggable(); }

private:
    EditableLabel* _editable = nullptr;
    FittedLabel* _fixed = nullptr;
    PhaseToggle* _toggle = nullptr;
    IconButton* _cross = nullptr;
};

} // namespace korvell
