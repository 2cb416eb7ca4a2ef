#pragma once

#include "ble/virtual_dsp/virtual_dsp_settings.h"
#include "ble/virtual_dsp/virtual_dsp_state.h"

namespace korvell {

// The device that `korvell --virtual-dsp` puts in the scan list: protocol
// version 2, no password, a plausible identity and a tuned three-way system
// with subwoofers in its first mode memories, so every screen shows something.
class VirtualDspDemo {
public:
    VirtualDspDemo() = delete;

    static VirtualDspSettings settings();
    static VirtualDspState state();
};

} // namespace korvell
