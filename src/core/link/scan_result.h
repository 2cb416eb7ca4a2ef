#pragma once

#include <string>

namespace korvell {

// One advertisement seen by a scan: the advertised name (may be empty) and the
// platform's identifier of the device.
struct ScanResult {
    std::string name;
    std::string deviceId;

    bool operator==(const ScanResult&) const = default;
};

} // namespace korvell
