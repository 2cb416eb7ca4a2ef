/*
 * Converts a mode parameter set to and from one fixed sequence of bytes. write and read walk the
 * same fields in the same order, with no tags or lengths between them, so a change to one must be
 * made in the other and in the size constants. Volumes and gains are held in 0.01 dB and travel as
 * steps of 25.
 */
#include "ble/virtual_dsp/mode_record_codec.h"

#include "ble/virtual_dsp/dsp_band_mask.h"
#include "ble/virtual_dsp/dsp_byte_reader.h"
#include "ble/virtual_dsp/dsp_byte_writer.h"

#include <algorithm>
#include <cstdlib>

namespace korvell::virtual_dsp {

namespace {

constexpr int kUnavailableRoute = 255;

template <std::size_t Rows>
using Matrix = std::array<std::array<int, kOutputCount>, Rows>;

template <std::size_t Rows>
void writeRoutes(DspByteWriter& writer, const Matrix<Rows>& route, const std::array<InputModel, Rows>& inputs)
{
    // An unavailable input still takes its 16 bytes, so later offsets do not shift. Otherwise a
    // route of 50 with phase 1 becomes 0x80 | 50 = 178.
    for (std::size_t input = 0; input < Rows; ++input) {
        for (int output = 0; output < kOutputCount; ++output) {
            if (inputs[input].disabled == 1)
                writer.byte(kUnavailableRoute);
            else
                writer.byte((inputs[input].phase == 1 ? 0x80 : 0) | (route[input][output] & 0x7F));
        }
    }
}

// The host's route bytes: the input's phase follows the byte of its last output,
// as the device applies the bytes in order.
template <std::size_t Rows>
void readRoutes(DspByteReader& reader, Matrix<Rows>& route, std::array<InputModel, Rows>& inputs)
{
    // Only route and phase are set here; the disabled flag is left alone whatever the byte says.
    for (std::size_t input = 0; input < Rows; ++input) {
        for (int output = 0; output < kOutputCount; ++output) {
            const int value = reader.byte();
            route[input][output] = value & 0x7F;
            inputs[input].phase = (value & 0x80) ? 1 : 0;
        }
    }
}

} // namespace

int ModeRecordCodec::quarterDecibels(int hundredths)
{
    // 12 gives (24 + 25) / 50 = 0 and 13 gives (26 + 25) / 50 = 1. Working on the magnitude keeps
    // rounding symmetric, as integer division truncates towards zero.
    const int magnitude = (std::abs(hundredths) * 2 + 25) / 50; // nearest, halves away from zero
    // 3200 would be 128 steps, which a signed byte cannot hold, so it becomes 127.
    return std::clamp(hundredths < 0 ? -magnitude : magnitude, -128, 127);
}

void ModeRecordCodec::write(DspByteWriter& writer, const ModeModel& mode, int modeNumber, int protocolVersion)
{
    writer.byte(modeNumber);
    for (int volume : mode.volumes)
        writer.byte(quarterDecibels(volume));
    for (int delay : mode.delays)
        writer.u16(delay);
    for (int phase : mode.phases)
        writer.byte(phase);
    for (const auto& bands : mode.equalizers)
        DspBandMask::write(writer, DspBandMask::of(bands));
    for (const auto& filter : mode.crossOvers) {
        writer.u16(filter.highFrequency);
        writer.byte(filter.highSlope);
        writer.u16(filter.lowFrequency);
        writer.byte(filter.lowSlope);
    }
    // Each equalizer property is a separate pass over all outputs and bands, so the gains of every
    // output precede the first Q value.
    for (const auto& bands : mode.equalizers)
        for (const auto& band : bands)
            writer.byte(quarterDecibels(band.gain));
    for (const auto& bands : mode.equalizers)
        for (const auto& band : bands)
            writer.byte(band.qValue);
    for (const auto& bands : mode.equalizers)
        for (const auto& band : bands)
            writer.u16(band.frequency);
    for (int value : mode.reserved)
        writer.byte(value);
    // The master volume is sent as stored, without the 0.25 dB conversion.
    writer.byte(mode.masterVolume);
    writer.zeros(4);
    writeRoutes(writer, mode.highRoute, mode.highInputs);
    writeRoutes(writer, mode.lowRoute, mode.lowInputs);
    writeRoutes(writer, mode.digitRoute, mode.digitInputs);
    // Bits 0 to 2 carry isOn and bits 3 to 5 standby: entry 1 on and entry 2 in standby give 2 +
    // 32 = 34.
    int flags = 0;
    for (int entry = 0; entry < kNoiseCount; ++entry) {
        if (mode.noises[entry].isOn == 1)
            flags |= 1 << entry;
        if (mode.noises[entry].standby)
            flags |= 1 << (3 + entry);
    }
    writer.byte(flags);
    for (const auto& noise : mode.noises) {
        writer.byte(noise.value);
        writer.byte(noise.time);
    }
    for (int value : mode.frequencyMix)
        writer.byte(value);
    // These 6 + 6 x 16 = 102 bytes are the whole difference between the two record sizes.
    if (protocolVersion != 1) {
        for (int source : mode.mixSources)
            writer.byte(source);
        writeRoutes(writer, mode.mixRoute, mode.mixInputs);
    }
}

bool ModeRecordCodec::read(DspByteReader& reader, int protocolVersion, ModeModel& mode)
{
    // Decoding into a copy leaves mode intact if the bytes run out. It also carries over what the
    // record lacks, such as the disabled flags and, in version 1, the mix sources and routes.
    ModeModel next = mode;
    reader.skip(1); // the mode number: the slice says which memory this is
    // Undoes quarterDecibels except for the rounding: -113 is sent as -5 and comes back as -125.
    for (int& volume : next.volumes)
        volume = reader.signedByte() * 25;
    for (int& delay : next.delays)
        delay = reader.u16();
    for (int& phase : next.phases)
        phase = reader.byte();
    for (auto& bands : next.equalizers)
        DspBandMask::apply(DspBandMask::read(reader), bands);
    for (auto& filter : next.crossOvers) {
        filter.highFrequency = reader.u16();
        filter.highSlope = reader.signedByte();
        filter.lowFrequency = reader.u16();
        filter.lowSlope = reader.signedByte();
    }
    for (auto& bands : next.equalizers)
        for (auto& band : bands)
            band.gain = reader.signedByte() * 25;
    for (auto& bands : next.equalizers)
        for (auto& band : bands)
            band.qValue = reader.byte();
    for (auto& bands : next.equalizers)
        for (auto& band : bands)
            band.frequency = reader.u16();
    for (int& value : next.reserved)
        value = reader.byte();
    next.masterVolume = reader.signedByte();
    reader.skip(4);
    readRoutes(reader, next.highRoute, next.highInputs);
    readRoutes(reader, next.lowRoute, next.lowInputs);
    readRoutes(reader, next.digitRoute, next.digitInputs);
    const int flags = reader.byte();
    for (int entry = 0; entry < kNoiseCount; ++entry) {
        next.noises[entry].isOn = (flags >> entry) & 1;
        next.noises[entry].standby = ((flags >> (3 + entry)) & 1) != 0;
    }
    for (auto& noise : next.noises) {
        noise.value = reader.signedByte();
        noise.time = reader.signedByte();
    }
    for (int& value : next.frequencyMix)
        value = reader.signedByte();
    if (protocolVersion != 1) {
        for (int& source : next.mixSources)
            source = reader.byte();
        readRoutes(reader, next.mixRoute, next.mixInputs);
    }
    // Tested once, after the last field and before mode is touched.
    if (!reader.ok())
        return false;
    mode = next;
    return true;
}

} // namespace korvell::virtual_dsp
