#pragma once

#include <QWidget>

class QStackedLayout;

namespace korvell {

class DropZone;
class InputCard;

// One of the six mixing slots: a dotted drop zone while the slot is free, the
// slot's card (name, phase toggle, close cross) while it holds an input.
class MixSlotEntry : public QWidget {
    Q_OBJECT

public:
    explicit MixSlotEntry(int slot, QWidget* parent = nullptr);

    int slot() const { return _slot; }
    DropZone* freeZone() const { return _zone; }
    InputCard* slotCard() const { return _card; }
    bool isFree() const;

    void showFree();
    void showOccupied();

private:
    int _slot;
    QStackedLayout* _stack = nullptr;
    DropZone* _zone = nullptr;
    InputCard* _card = nullptr;
};

} // namespace korvell
