/*
 * Switches or saves sound modes in DataCenter after checking the index, then tells observers and,
 * for a switch, the DSP.
 */
#include "core/models/effect.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/history/history.h"
#include "core/models/device.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/effect_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"

namespace korvell {

void Effect::set(int index)
{
    if (!indexInRange(index, kModeCount, "sound mode"))
        return;
    DataCenter::selectMode(index, true);
    // Earlier steps describe edits of the mode being left.
    History::reset(History::ResetReason::ModeSwitch);
    Device::refresh();
    TopicBus::instance().publish(topics::kDataUpdated, 0);
    MessageCenter::sendMessage(EffectMessage(DataCenter::activeIndex));
}

void Effect::saveTo(int index)
{
    if (!indexInRange(index, kModeCount, "sound mode"))
        return;
    DataCenter::saveModeTo(index);
    // One bit per mode: index 3 sets the bit of value 8.
    DataCenter::savedModes |= 1 << index;
    notify();
}

} // namespace korvell
