/*
 * Builds the device's short messages as complete frames. Payloads are laid out as fixed-width
 * fields, and DspFrame then adds the start byte, length and checksum; no state is kept between
 * calls.
 */
#include "ble/virtual_dsp/device_reports.h"

#include "ble/virtual_dsp/dsp_band_mask.h"
#include "ble/virtual_dsp/dsp_byte_writer.h"
#include "ble/virtual_dsp/dsp_codes.h"
#include "ble/virtual_dsp/dsp_frame.h"

namespace korvell::virtual_dsp {

using namespace dsp_codes;

Bytes DeviceReports::reply(int status)
{
    return DspFrame::v1(kReply, Bytes{static_cast<std::uint8_t>(status), 0, 0});
}

Bytes DeviceReports::identity(const VirtualDspSettings& settings)
{
    DspByteWriter writer;
    writer.byte(settings.protocolVersion);
    writer.zeros(2);
    writer.text(settings.model, 10);
    writer.text(settings.firmware, 16);
    // The padding fills the payload up to its fixed size: 1 + 2 + 10 + 16 + 35 = 64.
    writer.zeros(35);
    return DspFrame::v1(kDeviceIdentity, writer.data());
}

Bytes DeviceReports::reserveButtons(const VirtualDspSettings& settings)
{
    DspByteWriter writer;
    // A name takes 20 bytes whatever its length, so position alone tells which button it belongs
    // to.
    for (const auto& name : settings.reserveButtonNames)
        writer.text(name, 20);
    return DspFrame::v1(kReserveButtons, writer.data());
}

Bytes DeviceReports::equalizerMask(int channel, std::uint64_t mask)
{
    DspByteWriter writer;
    writer.byte(channel);
    DspBandMask::write(writer, mask);
    return DspFrame::v1(kEqualizerMask, writer.data());
}

Bytes DeviceReports::importAck(int slice)
{
    return DspFrame::v2(Bytes{static_cast<std::uint8_t>(kV2Ack), static_cast<std::uint8_t>(slice)});
}

} // namespace korvell::virtual_dsp
