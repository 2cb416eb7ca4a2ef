#pragma once

#include "core/store/limits.h"
#include "core/store/mode_model.h"

#include <array>
#include <string>

namespace korvell {

// Everything a preset file carries: the staging area between a file and the
// store. A load fills one completely and checks it before the store changes.
struct PresetContent {
    int version = 6;
    // As the file carries them; loading does not store them (the connected
    // device's values stay).
    std::array<int, kOutputCount> eqValidNumbers{};
    std::array<ModeModel, kModeCount> modes{};
    int source = 0;
    bool bluetoothSlave = false;
    int savedModes = 0;
    std::array<std::string, kOutputCount> inputNames{};
    std::array<std::string, kOutputCount> outputNames{};

    // The store's stored modes and device-wide values, as version 6.
    static PresetContent fromStore();

    // Replaces the stored modes, source, slave flag, saved-mode marks and names
    // in one step. eqValidNumbers and activeMode are left alone.
    void applyToStore() const;

    bool operator==(const PresetContent&) const = default;
};

} // namespace korvell
