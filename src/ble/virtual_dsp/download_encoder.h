#pragma once

#include "ble/virtual_dsp/virtual_dsp_settings.h"
#include "ble/virtual_dsp/virtual_dsp_state.h"
#include "core/util/bytes.h"

#include <cstddef>

namespace korvell::virtual_dsp {

// The DSP's complete parameter set, sent unasked after a connection is accepted
// as one version-2 frame with code 0. Body (the version-2 payload):
//
//   0   code 0                       21  16 mute bytes
//   1   protocol version P           37  P = 1: 16 test bytes; else 8 masks, 16-bit
//   2   flags: bit 0 routing,        53  EQ band layout (31 or 36)
//       bit 2 pairs always linked    54  8 pair band limits
//   4   2 unused bytes               62  six mode records (ModeRecordCodec)
//   6   activation year (0 = none),  then the tail: source, Bluetooth slave, saved-mode
//       month, day, hour, minute,        mask, 16 input names and 16 output names (10
//       second                           bytes each), P != 1: reserve-button states,
//   13  8 unused bytes                   and last the active mode index
class DownloadEncoder {
public:
    DownloadEncoder() = delete;

    static constexpr std::size_t kHeaderSize = 62;
    static std::size_t tailSize(int protocolVersion) { return protocolVersion == 1 ? 324 : 325; }
    static std::size_t bodySize(int protocolVersion);

    static Bytes body(const VirtualDspSettings& settings, const VirtualDspState& state);
    static Bytes frame(const VirtualDspSettings& settings, const VirtualDspState& state);
};

} // namespace korvell::virtual_dsp
