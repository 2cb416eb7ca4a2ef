/*
 * Converts the active mode's volume to wire steps: -1060 becomes -42.
 */
#include "core/protocol/v1/volume_message.h"

#include "core/store/data_center.h"

namespace korvell {

int VolumeMessage::value() const { return DataCenter::activeMode.volumes.at(channel) / 25; }

} // namespace korvell
