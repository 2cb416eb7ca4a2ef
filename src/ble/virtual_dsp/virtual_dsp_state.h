#pragma once

#include "core/store/limits.h"
#include "core/store/mode_model.h"

#include <array>
#include <string>

namespace korvell {

// What the virtual DSP holds: its six mode memories, the working parameters of
// the running mode and its device-wide values. Plain data; the device changes
// it as the host's commands arrive.
struct VirtualDspState {
    std::array<ModeModel, kModeCount> modes{};
    ModeModel working{}; // the parameters the DSP runs with
    int activeIndex = 0;
    int savedModes = 0; // bit n: mode memory n holds a stored set
    int source = 0;
    bool bluetoothSlave = false;
    std::array<int, kOutputCount> mutes{};
    std::array<std::string, kOutputCount> inputNames{};
    std::array<std::string, kOutputCount> outputNames{};
    std::array<bool, kReserveButtonCount> reserveFlags{};

    bool operator==(const VirtualDspState&) const = default;
};

} // namespace korvell
