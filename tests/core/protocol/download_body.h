#pragma once

// An encoder of the parameter download written for the tests alone: it places
// every field at its absolute offset in a zeroed buffer, so an offset or order
// mistake in the system's own codec does not repeat here.

#include "core/store/mode_model.h"
#include "core/util/bytes.h"
#include "core/util/local_date_time.h"

#include <array>
#include <optional>
#include <string>

namespace korvell::testing {

// Everything the download carries, as the store should hold it afterwards.
struct DeviceState {
    int protocolVersion = 2;
    bool routingEnabled = false;
    bool forceLinked = false;
    std::optional<LocalDateTime> activatedAt;
    std::array<int, 16> mutes{};
    std::array<int, 8> masks{};
    std::array<int, 16> tests{};
    int eqBandCount = 0;
    std::array<int, 8> pairLimits{};
    std::array<ModeModel, 6> modes{};
    int source = 0;
    bool bluetoothSlave = false;
    int savedModes = 0;
    std::array<std::string, 16> inputNames{};
    std::array<std::string, 16> outputNames{};
    std::array<bool, 3> reserveFlags{};
    int activeIndex = 0;
};

// A deterministic state with a different value in every field wherever the wire
// form allows it (neighbouring fields never share a value).
DeviceState distinctState(int protocolVersion);

// Route bytes: the download marks unavailable inputs with 255, the import sends
// every input's stored percentage and phase.
enum class RouteForm { Download, Import };

// One mode record (2916 bytes for protocol 1, else 3018).
Bytes encodeModeRecord(const ModeModel& mode, int modeNumber, int protocolVersion, RouteForm form);
// The complete download body, starting with the code 0.
Bytes encodeDownloadBody(const DeviceState& state);

} // namespace korvell::testing
