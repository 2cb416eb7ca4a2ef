/*
 * Checks one import payload and copies it into the device state: a mode record for the lower slice
 * numbers, the device record for the rest. Checks and decoding finish before the state is written,
 * so a refused slice leaves no half-applied values.
 */
#include "ble/virtual_dsp/import_slice.h"

#include "ble/virtual_dsp/dsp_byte_reader.h"
#include "ble/virtual_dsp/dsp_codes.h"
#include "ble/virtual_dsp/mode_record_codec.h"
#include "core/util/console.h"
#include "core/util/utf8.h"

#include <string>

namespace korvell::virtual_dsp {

namespace {

constexpr std::size_t kNameWidth = 10;

std::optional<int> reject(const std::string& why)
{
    consoleLine("virtual DSP: import slice rejected: " + why);
    return std::nullopt;
}

bool readNames(DspByteReader& reader, std::array<std::string, kOutputCount>& names)
{
    for (auto& name : names) {
        name = reader.text(kNameWidth);
        if (!isValidUtf8(name))
            return false;
    }
    return reader.ok();
}

} // namespace

std::size_t ImportSlice::payloadSize(int slice, int protocolVersion)
{
    // The 2 covers the code and slice bytes, so a device slice takes 2 + 323 = 325 bytes.
    return 2 + (slice < kModeCount ? ModeRecordCodec::size(protocolVersion) : kDeviceRecordSize);
}

std::optional<int> ImportSlice::apply(const Bytes& payload, int protocolVersion, VirtualDspState& state)
{
    if (payload.size() < 2 || payload[0] != dsp_codes::kV2Import)
        return reject("not an import payload");
    const int slice = payload[1];
    // This must come before the size check, because payloadSize treats every number from
    // kModeCount upwards as a device slice.
    if (slice >= kSliceCount)
        return reject("slice " + std::to_string(slice));
    if (payload.size() != payloadSize(slice, protocolVersion))
        return reject("slice " + std::to_string(slice) + " has " + std::to_string(payload.size()) + " bytes, not " +
                      std::to_string(payloadSize(slice, protocolVersion)));

    DspByteReader reader(payload, 2);
    if (slice < kModeCount) {
        if (!ModeRecordCodec::read(reader, protocolVersion, state.modes[slice]))
            return reject("mode record ends early");
        // The running mode has a second copy in working, which would otherwise keep the old
        // values.
        if (slice == state.activeIndex)
            state.working = state.modes[slice];
        return slice;
    }

    const int source = reader.byte();
    const bool slave = reader.byte() != 0;
    const int savedModes = reader.byte();
    // Names go into locals first, since a bad one may turn up after others were read.
    std::array<std::string, kOutputCount> inputNames;
    std::array<std::string, kOutputCount> outputNames;
    if (!readNames(reader, inputNames) || !readNames(reader, outputNames))
        return reject("a name is not UTF-8");
    state.source = source;
    state.bluetoothSlave = slave;
    state.savedModes = savedModes;
    state.inputNames = inputNames;
    state.outputNames = outputNames;
    return slice;
}

} // namespace korvell::virtual_dsp
