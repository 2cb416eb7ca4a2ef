/*
 * Switches a fixed-size slot between two stacked pages, a drop zone and an input card. The page on
 * show is itself the record of whether the slot is free; the zone is added first, so a new entry
 * starts free.
 */
#include "ui/pages/input_output/routing/mix_slot_entry.h"

#include "ui/pages/input_output/routing/drop_zone.h"
#include "ui/pages/input_output/routing/input_card.h"

#include <QStackedLayout>

namespace korvell {

MixSlotEntry::MixSlotEntry(int slot, QWidget* parent) : QWidget(parent), _slot(slot)
{
    setFixedSize(InputCard::kWidth, InputCard::kHeight);
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    _zone = new DropZone(this);
    _zone->setDashedOutline(true);
    _zone->setRadius(10);
    // An explicit minimum overrides the zone's own hint of 76 x 60, which is larger than the slot.
    _zone->setMinimumSize(InputCard::kWidth, InputCard::kHeight);
    _card = new InputCard(InputCard::Name::Fixed, true, this);
    _stack->addWidget(_zone);
    _stack->addWidget(_card);
}

bool MixSlotEntry::isFree() const { return _stack->currentWidget() == _zone; }

void MixSlotEntry::showFree() { _stack->setCurrentWidget(_zone); }

void MixSlotEntry::showOccupied() { _stack->setCurrentWidget(_card); }

} // namespace korvell
