#pragma once

#include "ble/virtual_dsp/host_frame.h"
#include "ble/virtual_dsp/virtual_dsp_settings.h"
#include "ble/virtual_dsp/virtual_dsp_state.h"

namespace korvell::virtual_dsp {

// Applies the host's parameter commands to the device's state, decoding each
// payload from its byte table. Session commands (greeting, password, reset,
// acknowledgements, import) are the device's own business, not this class's.
class HostCommandApplier {
public:
    enum class Outcome {
        Applied,
        Rejected,   // an impossible index or text; the state is unchanged
        NotCovered, // not a parameter command
    };

    HostCommandApplier() = delete;

    static Outcome apply(const HostFrame& frame, const VirtualDspSettings& settings, VirtualDspState& state);

    // The factory configuration: default mode memories and working set, mode 0,
    // source 0, nothing muted. Names, slave mode and saved-mode mask stay.
    static void factoryReset(VirtualDspState& state);
};

} // namespace korvell::virtual_dsp
