#pragma once

#include "ui/pages/input_output/route_fragment.h"

#include <QStringList>

namespace korvell {

class InputCard;

// A routing panel of one kind of inputs (high-level, low-level or digital): the
// output area over a row of source cards, one per input, each draggable onto
// the outputs (routed at 100) and with its phase toggle.
class InputRouteFragment : public RouteFragment {
    Q_OBJECT

public:
    int inputCount() const { return static_cast<int>(_cards.size()); }
    InputCard* sourceCard(int input) const;

protected:
    struct Inputs {
        int count;
        // Fixed names of the inputs; empty: the inputs' renamable display names.
        QStringList fixedNames;
        // Drag start and end move the panel's drag flag only while routing is enabled.
        bool dragFlagNeedsRouting;
    };

    InputRouteFragment(const Design& design, const Inputs& inputs, QWidget* parent);

    void buildSources(QVBoxLayout* layout) override;
    void redrawSources() override;
    QString routedName(int key) const override;
    void dropOnOutput(int output, int payload) override;

private:
    QString _inputName(int input) const;
    void _dragMoved(bool dragging);

    Inputs _inputs;
    std::vector<InputCard*> _cards;
};

} // namespace korvell
