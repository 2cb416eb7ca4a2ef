#pragma once

#include "core/store/limits.h"
#include "core/store/mode_model.h"
#include "core/util/local_date_time.h"

#include <array>
#include <optional>
#include <string>

namespace korvell {

// Everything the DSP's parameter download carries, held apart from the store:
// the six mode sets, the device-wide settings and the device's capabilities.
// The download decodes into one; the store adopts it, or a check of the device
// compares it with the console's own values without touching them.
struct DeviceParameterSet {
    std::array<ModeModel, kModeCount> modes{};
    int activeIndex = 0;
    int savedModes = 0;
    int source = 0;
    bool bluetoothSlave = false;
    std::array<int, kOutputCount> mutes{};
    std::array<std::string, kOutputCount> inputNames{};
    std::array<std::string, kOutputCount> outputNames{};
    std::array<bool, kReserveButtonCount> reserveFlags{};

    int protocolVersion = 0;
    bool routingEnabled = false;
    bool forceLinked = false;
    std::optional<LocalDateTime> activatedAt;
    std::array<int, kOutputCount> tests{};
    std::array<int, kMaskCount> masks{};
    int eqBandCount = 0;
    std::array<int, kOutputCount> eqValidNumbers{};

    // The console's values as the DSP would report them: the active mode's slot
    // holds the working set (the DSP sends the parameters it runs with).
    static DeviceParameterSet fromStore();
    // The store's values as they are, with the stored set in the active slot:
    // the starting point a download decodes over, so a field it never reaches
    // keeps its value.
    static DeviceParameterSet storedValues();
    // Writes every field into the store except the active mode, which the
    // caller selects once the whole download was read.
    void writeToStore() const;
};

} // namespace korvell
