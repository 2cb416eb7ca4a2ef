#pragma once

#include "ble/virtual_dsp/virtual_dsp_settings.h"
#include "core/util/bytes.h"

#include <cstdint>

namespace korvell::virtual_dsp {

// The short reports of the device, each a complete frame:
//   ReplyMessage (246, 3 bytes): status 0 accepted, 1 password needed, 2 wrong.
//   DeviceMessage (9, 64 bytes): protocol version, 2 unused, model (10 bytes),
//     firmware (16 bytes), 35 unused.
//   ReserveButtonsMessage (254, 60 bytes): three UTF-8 names of 20 bytes.
//   EqualizerMaskMessage (249, 6 bytes): channel, band mask bits 32..39, bits 0..31.
//   AckMessageV2: a version-2 frame with code 1 and the slice it acknowledges.
class DeviceReports {
public:
    DeviceReports() = delete;

    static Bytes reply(int status);
    static Bytes identity(const VirtualDspSettings& settings);
    static Bytes reserveButtons(const VirtualDspSettings& settings);
    static Bytes equalizerMask(int channel, std::uint64_t mask);
    static Bytes importAck(int slice);
};

} // namespace korvell::virtual_dsp
