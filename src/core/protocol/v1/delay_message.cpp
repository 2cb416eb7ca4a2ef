/*
 * Looks up the channel's delay in the working set when called.
 */
#include "core/protocol/v1/delay_message.h"

#include "core/store/data_center.h"

namespace korvell {

int DelayMessage::value() const { return DataCenter::activeMode.delays.at(channel); }

} // namespace korvell
