#pragma once

#include "core/store/limits.h"
#include "core/store/mode_model.h"
#include "core/util/local_date_time.h"

#include <array>
#include <optional>
#include <string>

namespace korvell {

namespace store_defaults {
constexpr std::array<int, kMaskCount> masks()
{
    std::array<int, kMaskCount> values{};
    values.fill(65535);
    return values;
}
constexpr std::array<int, kOutputCount> validNumbers()
{
    std::array<int, kOutputCount> values{};
    values.fill(kBandCount);
    return values;
}
} // namespace store_defaults

// The process-wide store of everything the DSP holds, plus the little run-time
// state that several screens share. Class-level values that exist with their
// defaults from first access; only the UI thread touches them.
class DataCenter {
public:
    DataCenter() = delete;

    // Mode sets.
    static inline std::array<ModeModel, kModeCount> modes{};
    static inline ModeModel activeMode{}; // working copy of the active mode
    static inline int activeIndex = 0;
    static inline int savedModes = 0; // bit n: MODE n+1 is stored in the DSP

    // Device-wide settings.
    static inline int source = 0;
    static inline bool bluetoothSlave = false;
    static inline std::array<int, kOutputCount> mutes{};
    static inline std::array<bool, kOutputCount> solos{};
    // The mutes as they were when the current solo began (console only): a solo
    // switched off puts them back.
    static inline std::array<int, kOutputCount> mutesBeforeSolo{};
    static inline std::array<int, kOutputCount> tests{};
    static inline std::array<std::string, kOutputCount> inputNames{};
    static inline std::array<std::string, kOutputCount> outputNames{};
    static inline std::array<std::string, kReserveButtonCount> reserveButtons{};
    static inline std::array<bool, kReserveButtonCount> reserveFlags{};

    // Device capabilities and identity.
    static inline std::array<int, kMaskCount> masks = store_defaults::masks();
    static inline std::array<int, kOutputCount> eqValidNumbers = store_defaults::validNumbers();
    static inline int eqBandCount = 0;
    static inline bool routingEnabled = false;
    static inline bool forceLinked = false;
    static inline int protocolVersion = 0;
    static inline std::string model;
    static inline std::string firmware;
    static inline std::optional<LocalDateTime> activatedAt;

    // Run-time state shared by screens.
    static inline bool connected = false;
    static inline bool downloaded = false;
    static inline double downloadProgress = 0.0;

    // activeMode becomes a copy of modes[index] and activeIndex becomes index;
    // with save, the edits of the mode being left are first stored into its slot.
    // Neither notifies nor sends.
    static void selectMode(int index, bool save = false);
    // modes[index] becomes a copy of activeMode; activeIndex stays.
    static void saveModeTo(int index);
    // Factory configuration: default modes, source 0, no mutes or tests, mode 0.
    // Names, solos, savedModes, slave mode, reserve buttons, masks, limits and
    // identity stay.
    static void reset();

    // Every value back to its start-up default (tests and a fresh demo start).
    static void restoreDefaults();

};

} // namespace korvell
