/*
 * Serialises the settings and the state into one version-2 frame: a fixed header, the mode records
 * in index order, then a tail. The protocol version chooses between two layouts in the header, the
 * mode record and the tail. All parts append to a single writer, so the order of the calls is the
 * wire layout.
 */
#include "ble/virtual_dsp/download_encoder.h"

#include "ble/virtual_dsp/dsp_byte_writer.h"
#include "ble/virtual_dsp/dsp_codes.h"
#include "ble/virtual_dsp/dsp_frame.h"
#include "ble/virtual_dsp/mode_record_codec.h"

namespace korvell::virtual_dsp {

namespace {

constexpr int kFlagRouting = 1 << 0;
constexpr int kFlagForceLinked = 1 << 2;
constexpr std::size_t kNameWidth = 10;

void writeHeader(DspByteWriter& writer, const VirtualDspSettings& settings, const VirtualDspState& state)
{
    const int version = settings.protocolVersion;
    writer.byte(dsp_codes::kV2Load);
    writer.byte(version);
    // Routing and forced linking together give 5, sent as 00 05.
    writer.u16((settings.routingEnabled ? kFlagRouting : 0) | (settings.forceLinked ? kFlagForceLinked : 0));
    writer.zeros(2);
    const LocalDateTime date = settings.activatedAt.value_or(LocalDateTime{});
    // Year 0 is what marks a missing activation; the other date fields then carry the defaults of
    // LocalDateTime.
    writer.u16(settings.activatedAt ? date.year : 0);
    writer.byte(date.month);
    writer.byte(date.day);
    writer.byte(date.hour);
    writer.byte(date.minute);
    writer.byte(date.second);
    writer.zeros(8);
    for (int mute : state.mutes)
        writer.byte(mute);
    // Both forms fill 16 bytes, as 16 single bytes or 8 two-byte masks, so the fields after them
    // keep their offsets.
    if (version == 1) {
        for (int value : settings.tests)
            writer.byte(value);
    } else {
        for (int mask : settings.masks)
            writer.u16(mask);
    }
    writer.byte(settings.bandLayout);
    for (int limit : settings.pairBandLimits)
        writer.byte(limit);
}

void writeTail(DspByteWriter& writer, const VirtualDspSettings& settings, const VirtualDspState& state)
{
    writer.byte(state.source);
    writer.byte(state.bluetoothSlave ? 1 : 0);
    writer.byte(state.savedModes);
    for (const auto& name : state.inputNames)
        writer.text(name, kNameWidth);
    for (const auto& name : state.outputNames)
        writer.text(name, kNameWidth);
    if (settings.protocolVersion != 1) {
        int flags = 0;
        // Bit i stands for button i, so buttons 0 and 2 on give 5. This byte is the one by which
        // the tail grows from 324 to 325.
        for (int button = 0; button < kReserveButtonCount; ++button)
            flags |= state.reserveFlags[button] ? 1 << button : 0;
        writer.byte(flags);
    }
    writer.byte(state.activeIndex);
}

} // namespace

// Computes the size without encoding. body does not compare its output with it, so a field added
// in writeHeader or writeTail needs the same change in kHeaderSize or tailSize.
std::size_t DownloadEncoder::bodySize(int protocolVersion)
{
    return kHeaderSize + kModeCount * ModeRecordCodec::size(protocolVersion) + tailSize(protocolVersion);
}

Bytes DownloadEncoder::body(const VirtualDspSettings& settings, const VirtualDspState& state)
{
    DspByteWriter writer;
    writeHeader(writer, settings, state);
    for (int mode = 0; mode < kModeCount; ++mode) {
        // The running mode goes out with its working parameters, as the DSP plays them.
        const ModeModel& record = mode == state.activeIndex ? state.working : state.modes[mode];
        ModeRecordCodec::write(writer, record, mode, settings.protocolVersion);
    }
    writeTail(writer, settings, state);
    return writer.take();
}

Bytes DownloadEncoder::frame(const VirtualDspSettings& settings, const VirtualDspState& state)
{
    return DspFrame::v2(body(settings, state));
}

} // namespace korvell::virtual_dsp
