#pragma once

#include <string>

namespace korvell {

// One advertisement seen by a scan: the advertised name (may be empty), the
// platform's identifier of the device and the signal strength in dBm.
struct ScanResult {
    std::string name;
    std::string deviceId;
    int rssi = 0;

    bool operator==(const ScanResult&) const = default;
};

} // namespace korvell
