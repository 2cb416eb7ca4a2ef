/*
 * Takes the mode index from the shared store when called.
 */
#include "core/protocol/v1/effect_message.h"

#include "core/store/data_center.h"

namespace korvell {

int EffectMessage::value() const { return DataCenter::activeIndex; }

} // namespace korvell
