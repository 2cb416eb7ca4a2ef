#pragma once

#include "ble/virtual_dsp/virtual_dsp_state.h"
#include "core/util/bytes.h"

#include <cstddef>
#include <optional>

namespace korvell::virtual_dsp {

// One slice of the host's preset import, a version-2 payload:
//   0  code 2
//   1  slice 0..7
//   2  slices 0..5: the mode record of that mode memory (ModeRecordCodec);
//      slices 6 and 7: the device record: source, Bluetooth slave (0/1),
//      saved-mode mask, 16 input names, 16 output names (10 bytes each).
class ImportSlice {
public:
    ImportSlice() = delete;

    static constexpr std::size_t kDeviceRecordSize = 323;
    static constexpr int kSliceCount = 8;

    // The payload size of a slice.
    static std::size_t payloadSize(int slice, int protocolVersion);

    // Applies a slice to the state and returns its number, or none (with a
    // console line and the state unchanged) when the payload does not fit. A
    // slice for the running mode also becomes its working parameters.
    static std::optional<int> apply(const Bytes& payload, int protocolVersion, VirtualDspState& state);
};

} // namespace korvell::virtual_dsp
