/*
 * Reads the flag from the shared store at call time.
 */
#include "core/protocol/v1/bluetooth_slave_message.h"

#include "core/store/data_center.h"

namespace korvell {

int BluetoothSlaveMessage::value() const { return DataCenter::bluetoothSlave ? 1 : 0; }

} // namespace korvell
