#pragma once

#include "core/store/mode_model.h"

#include <string>

namespace korvell {

// What the screens may read of the live store besides the selection: the link
// and download state, the device's identity and capabilities, the modes and the
// working mode. Read-only; the store changes through the session and the
// notifiers, which tell the screens when to read again.
class ParameterView {
public:
    ParameterView() = delete;

    static bool connected();
    // The DSP's download has been decoded into the store since the link came up.
    static bool downloaded();
    // Share of the download frame received (0 ... 1).
    static double downloadProgress();

    static const std::string& model();
    static const std::string& firmware();
    static int protocolVersion();
    static bool routingEnabled();
    static bool forceLinked();

    static int activeIndex();
    // Bit n: MODE n+1 is stored in the DSP.
    static int savedModes();
    static bool modeSaved(int index);
    static bool bluetoothSlave();
    static int source();
    // The working copy of the active mode.
    static const ModeModel& workingMode();
};

} // namespace korvell
