#pragma once

#include "core/link/blue_connection_state.h"
#include "core/link/scan_result.h"
#include "core/util/bytes.h"

#include <string>
#include <vector>

namespace korvell {

// Hears the events of a BLE platform channel, always on the UI thread and never
// inside one of the channel's calls.
class PlatformChannelListener {
public:
    virtual ~PlatformChannelListener() = default;

    // One advertisement seen while a scan runs.
    virtual void onScanResult(const ScanResult& result) = 0;
    virtual void onConnectionState(const std::string& deviceId, BlueConnectionState state) = 0;
    // The services the device offers, as lower-case UUID texts.
    virtual void onServicesDiscovered(const std::string& deviceId, const std::vector<std::string>& services) = 0;
    // Whether indications (or notifications) on the characteristic are now enabled.
    virtual void onNotifiable(const std::string& characteristic, bool ready) = 0;
    // A value the device indicated or notified.
    virtual void onCharacteristicValue(const std::string& deviceId, const std::string& characteristic,
                                       const Bytes& value) = 0;
    // The link's negotiated MTU.
    virtual void onMtuChanged(int mtu) = 0;
};

} // namespace korvell
