/*
 * Reads the volume from the working set when called.
 */
#include "core/protocol/v1/master_volume_message.h"

#include "core/store/data_center.h"

namespace korvell {

int MasterVolumeMessage::value() const { return DataCenter::activeMode.masterVolume; }

} // namespace korvell
