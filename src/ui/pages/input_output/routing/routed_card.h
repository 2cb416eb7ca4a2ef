#pragma once

#include "ui/pages/input_output/routing/drag_card.h"

#include <functional>

namespace korvell {

class FittedLabel;
class IconButton;
class PercentBox;

// The card of one routed input (or mixing slot) inside an output's drop zone:
// its name, its share in the output in a percent box, and a close cross that
// takes the route away.
class RoutedCard : public DragCard {
    Q_OBJECT

public:
    // A little wider than the source cards, for the percent box and its buttons.
    static constexpr int kWidth = 74;
    static constexpr int kHeight = 50;

    explicit RoutedCard(QWidget* parent = nullptr);
    ~RoutedCard() override;

    FittedLabel* nameLabel() const { return _name; }
    PercentBox* percentBox() const { return _percent; }
    IconButton* closeCross() const { return _cross; }

    // The owner's redraw. The box is usable while routing may be edited; the
    // cross besides needs an output the device offers.
    void showRoute(const QString& name, int percent, bool outputDisabled, bool routingEnabled);

    // A new share typed, stepped or wheeled in the box; 0 from the cross.
    std::function<void(int)> onShareChanged;

private:
    FittedLabel* _name = nullptr;
    PercentBox* _percent = nullptr;
    IconButton* _cross = nullptr;
};

} // namespace korvell
