/*
 * Carries out version-1 host commands on the virtual device's state. apply checks the version and
 * the payload length, then sends per-channel codes to one handler by family and the others through
 * a switch. Sound parameters change in state.working, and the stored modes change only on a mode
 * switch, a save or a factory reset. The outcome tells a change that was made from a command
 * refused with a log line and from one not handled here.
 */
#include "ble/virtual_dsp/host_command_applier.h"

#include "ble/virtual_dsp/dsp_band_mask.h"
#include "ble/virtual_dsp/dsp_byte_reader.h"
#include "ble/virtual_dsp/dsp_codes.h"
#include "ble/virtual_dsp/host_frame_assembler.h"
#include "core/util/console.h"
#include "core/util/utf8.h"

#include <string>

namespace korvell::virtual_dsp {

using namespace dsp_codes;
using Outcome = HostCommandApplier::Outcome;

namespace {

constexpr int kNameWidth = 10;

// Logs the reason and returns Rejected, so a handler can refuse a command in one return statement,
// before it has written to the state.
Outcome reject(int code, const std::string& why)
{
    consoleLine("virtual DSP: command " + std::to_string(code) + " rejected: " + why);
    return Outcome::Rejected;
}

bool inRange(int value, int count) { return value >= 0 && value < count; }

// The family base of a per-channel code, or -1.
int familyOf(int code)
{
    // A family spans 16 codes from its base: 37 belongs to base 32 and means channel 5. The spans
    // do not overlap, so the order of the bases does not matter.
    for (int base : {kVolumeBase, kDelayBase, kPhaseBase, kEqualizerGainBase, kEqualizerQValueBase,
                     kEqualizerFrequencyBase}) {
        if (code >= base && code < base + kOutputCount)
            return base;
    }
    return -1;
}

// The valid flag of a band after a single-band gain, kept as the host keeps it:
// a band with a gain counts while the channel has room under its limit.
void updateValid(ChannelBands& bands, int band, int limit)
{
    // A gain of 0 frees the band's place at once, whatever the limit.
    if (bands[band].gain == 0) {
        bands[band].valid = 0;
        return;
    }
    // The count includes this band if it is already valid. With a limit of 10 and 10 in use, a
    // band that was valid keeps its 1, while an eleventh keeps its 0 although its gain has been
    // stored.
    int inUse = 0;
    for (const auto& each : bands)
        inUse += each.valid == 1 ? 1 : 0;
    if (inUse < limit)
        bands[band].valid = 1;
}

// Replaces one parameter of a whole output channel. The channel needs no check here, because
// familyOf accepts only codes within kOutputCount of a base.
Outcome applyChannelFamily(int base, int channel, DspByteReader& reader, VirtualDspState& state)
{
    ModeModel& mode = state.working;
    auto& bands = mode.equalizers[channel];
    switch (base) {
    case kVolumeBase:
        // The wire carries volume in steps of 25: byte F6 is -10 and is stored as -250.
        mode.volumes[channel] = reader.signedByte() * 25;
        break;
    case kDelayBase:
        mode.delays[channel] = reader.u16();
        break;
    case kPhaseBase:
        mode.phases[channel] = reader.byte();
        break;
    case kEqualizerGainBase:
        for (auto& band : bands)
            band.gain = reader.s16();
        // The mask follows the band values in the payload, so it has to be read after the loop.
        // Here the host's mask sets the flags of all bands, whereas a single-band gain leaves that
        // to updateValid.
        DspBandMask::apply(DspBandMask::read(reader), bands);
        break;
    case kEqualizerFrequencyBase:
        for (auto& band : bands)
            band.frequency = reader.u16();
        DspBandMask::apply(DspBandMask::read(reader), bands);
        break;
    case kEqualizerQValueBase:
        for (auto& band : bands)
            band.qValue = reader.byte();
        DspBandMask::apply(DspBandMask::read(reader), bands);
        break;
    default:
        return Outcome::NotCovered;
    }
    return Outcome::Applied;
}

// Changes one value of one band. The last branch stands for kQValue, as apply passes only the
// three single-band codes.
Outcome applyBand(int code, DspByteReader& reader, const VirtualDspSettings& settings, VirtualDspState& state)
{
    const int channel = reader.byte();
    const int band = reader.byte();
    if (!inRange(channel, kOutputCount) || !inRange(band, kBandCount))
        return reject(code, "channel " + std::to_string(channel) + " band " + std::to_string(band));
    auto& bands = state.working.equalizers[channel];
    if (code == kGain) {
        bands[band].gain = reader.s16();
        // Limits are stored per channel pair, so channels 6 and 7 both use entry 3, yet
        // updateValid counts the bands of each channel separately.
        updateValid(bands, band, settings.pairBandLimits[channel / 2]);
    } else if (code == kFrequency) {
        bands[band].frequency = reader.u16();
    } else {
        bands[band].qValue = reader.byte();
    }
    return Outcome::Applied;
}

// Sets how much of one input goes to one output. The kind selects the table, and all four bytes
// are read before any check, so a refusal leaves the mode unchanged.
Outcome applyMix(DspByteReader& reader, VirtualDspState& state)
{
    const int kind = reader.byte();
    const int input = reader.byte();
    const int output = reader.byte();
    const int value = reader.byte();
    if (!inRange(output, kOutputCount))
        return reject(kMix, "output " + std::to_string(output));
    // One byte holds both values: E4 means 100 percent with phase 1, and 64 means 100 percent with
    // phase 0.
    const int percentage = value & 0x7F;
    const int phase = (value & 0x80) ? 1 : 0;
    // The percentage belongs to a single input and output pair, but the phase belongs to the
    // input, so a command for one output changes it for that input's other outputs too.
    auto set = [&](auto& route, auto& inputs, int index) {
        route[index][output] = percentage;
        inputs[index].phase = phase;
        return Outcome::Applied;
    };
    ModeModel& mode = state.working;
    // Mix slots travel as digital inputs 2..7.
    if (kind == 0 && inRange(input, kHighInputCount))
        return set(mode.highRoute, mode.highInputs, input);
    if (kind == 1 && inRange(input, kLowInputCount))
        return set(mode.lowRoute, mode.lowInputs, input);
    if (kind == 2 && inRange(input, kDigitInputCount))
        return set(mode.digitRoute, mode.digitInputs, input);
    // Input 5 becomes slot 3. The test above has already taken inputs 0 and 1, so the index cannot
    // be negative here.
    if (kind == 2 && inRange(input - kDigitInputCount, kMixSlotCount))
        return set(mode.mixRoute, mode.mixInputs, input - kDigitInputCount);
    return reject(kMix, "kind " + std::to_string(kind) + " input " + std::to_string(input));
}

Outcome applyRename(DspByteReader& reader, VirtualDspState& state)
{
    const int kind = reader.byte();
    const int index = reader.byte();
    const std::string name = reader.text(kNameWidth);
    // Inputs and outputs have 16 names each, so one bound serves both kinds.
    if (!inRange(kind, 2) || !inRange(index, kOutputCount))
        return reject(kRename, "kind " + std::to_string(kind) + " index " + std::to_string(index));
    // The reader has already removed the zero padding. A name cut in the middle of a multibyte
    // character fails here, and the old name stays.
    if (!isValidUtf8(name))
        return reject(kRename, "name is not UTF-8");
    (kind == 0 ? state.inputNames : state.outputNames)[index] = name;
    return Outcome::Applied;
}

// Handles both commands that move whole modes between the working copy and the memories: kEffect
// switches to a mode, and any other code stores into one.
Outcome applyMode(int code, DspByteReader& reader, VirtualDspState& state)
{
    const int index = reader.byte();
    if (!inRange(index, kModeCount))
        return reject(code, "mode " + std::to_string(index));
    if (code == kEffect) {
        // Leaving a mode keeps its edits in its memory, as the console does.
        state.modes[state.activeIndex] = state.working;
        // This load must follow the store above. If the active mode is selected again, it then
        // gets its own edits back; in the other order they would be lost.
        state.working = state.modes[index];
        state.activeIndex = index;
    } else {
        // Saving copies without switching: the active index stays, even when the target is another
        // mode.
        state.modes[index] = state.working;
        // Saving mode 2 adds 4 to the mask and keeps the bits of earlier saves. A switch stores
        // edits too but sets no bit.
        state.savedModes |= 1 << index;
    }
    return Outcome::Applied;
}

} // namespace

Outcome HostCommandApplier::apply(const HostFrame& frame, const VirtualDspSettings& settings, VirtualDspState& state)
{
    // NotCovered leaves the state untouched and, unlike a rejection, logs nothing.
    if (frame.version != 1)
        return Outcome::NotCovered;
    const int code = frame.code;
    const int expected = HostFrameAssembler::payloadLength(code);
    if (expected < 0)
        return Outcome::NotCovered;
    // Checked before anything changes, so a command is applied whole or not at all.
    if (frame.payload.size() != static_cast<std::size_t>(expected))
        return reject(code, "payload of " + std::to_string(frame.payload.size()) + " bytes");
    // The handlers do not ask the reader for ok(). They rely on the length check above, so
    // payloadLength must agree with the bytes each handler reads, or missing values would arrive
    // as zeros.
    DspByteReader reader(frame.payload);
    ModeModel& mode = state.working;
    Outcome outcome = Outcome::Applied;

    if (const int base = familyOf(code); base >= 0) {
        outcome = applyChannelFamily(base, code - base, reader, state);
    } else {
        switch (code) {
        case kEffect:
        case kSave:
            outcome = applyMode(code, reader, state);
            break;
        case kMute: {
            const int channel = reader.byte();
            if (!inRange(channel, kOutputCount))
                return reject(code, "channel " + std::to_string(channel));
            // Any nonzero byte is stored as 1, and the download later sends these values as they
            // are.
            state.mutes[channel] = reader.byte() != 0 ? 1 : 0;
            break;
        }
        case kSource:
            state.source = reader.byte();
            break;
        case kMasterVolume:
            mode.masterVolume = reader.signedByte();
            break;
        case kMix:
            outcome = applyMix(reader, state);
            break;
        case kNoise: {
            const int flags = reader.byte();
            // The low three bits switch entries on and the next three set standby: flags 0A turn
            // entry 1 on and put entry 0 in standby. The fixed shift of 3 keeps the groups apart
            // only while kNoiseCount is at most 3.
            for (int entry = 0; entry < kNoiseCount; ++entry) {
                mode.noises[entry].isOn = (flags >> entry) & 1;
                mode.noises[entry].standby = ((flags >> (3 + entry)) & 1) != 0;
            }
            // A value and time pair for each entry follows the flags byte.
            for (auto& noise : mode.noises) {
                noise.value = reader.signedByte();
                noise.time = reader.signedByte();
            }
            break;
        }
        case kCrossOver: {
            const int channel = reader.byte();
            if (!inRange(channel, kOutputCount))
                return reject(code, "channel " + std::to_string(channel));
            auto& filter = mode.crossOvers[channel];
            // The statements follow the wire order, high side before low side, so they cannot be
            // rearranged freely.
            filter.highFrequency = reader.u16();
            filter.highSlope = reader.signedByte();
            filter.lowFrequency = reader.u16();
            filter.lowSlope = reader.signedByte();
            break;
        }
        case kGain:
        case kQValue:
        case kFrequency:
            outcome = applyBand(code, reader, settings, state);
            break;
        case kFrequencyMix:
            for (int& value : mode.frequencyMix)
                value = reader.signedByte();
            break;
        case kRename:
            outcome = applyRename(reader, state);
            break;
        case kBluetoothSlave:
            state.bluetoothSlave = reader.byte() != 0;
            break;
        case kMixMask:
            for (int& source : mode.mixSources)
                source = reader.byte();
            break;
        case kReserve1:
        // Codes 250, 251 and 252 address flags 0, 1 and 2; the middle one has no constant of its
        // own.
        case kReserve1 + 1:
        case kReserve3:
            state.reserveFlags[code - kReserve1] = reader.byte() != 0;
            break;
        default:
            return Outcome::NotCovered;
        }
    }
    return outcome;
}

// Puts the modes, the working copy, the active index, the source and the mutes back to their
// defaults. Names, the saved-mode mask, the Bluetooth slave setting and the reserve flags keep
// their values. apply does not call it, so a caller has to do so itself.
void HostCommandApplier::factoryReset(VirtualDspState& state)
{
    for (auto& memory : state.modes)
        memory = ModeModel();
    state.working = ModeModel();
    state.activeIndex = 0;
    state.source = 0;
    state.mutes.fill(0);
}

} // namespace korvell::virtual_dsp
