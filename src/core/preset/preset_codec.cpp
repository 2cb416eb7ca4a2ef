/*
 * Converts between the bytes of a preset file and PresetContent, placing each field by the offsets
 * in preset_layout. Decoding settles the magic, the version and the total size first; then helpers
 * built on Reader pull out the mode blocks and the tail, and PresetLimits judges the values last.
 * Encoding fills a Writer buffer of the exact file size through helpers that mirror the reading
 * ones. A change to a field's format therefore has to be made in both directions, or files stop
 * surviving a round trip.
 */
#include "core/preset/preset_codec.h"

#include "core/preset/preset_layout.h"
#include "core/preset/preset_limits.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace korvell {

namespace pl = preset_layout;

namespace {

// Big-endian access to an image by absolute offset. The methods do not check bounds, so decode has
// to compare the image size with the layout before it reads past the version byte. Only a
// reference is kept: the image must outlive the Reader.
class Reader {
  public:
    explicit Reader(const Bytes& image) : _image(image) {}

    int u8(std::size_t at) const { return _image[at]; }
    int s8(std::size_t at) const { return static_cast<std::int8_t>(_image[at]); }
    int u16(std::size_t at) const { return (_image[at] << 8) | _image[at + 1]; }
    // The cast turns the upper half of the 16-bit range negative: bytes FF 9C are 65436 for u16
    // and -100 here.
    int s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::string text(std::size_t at, std::size_t size) const
    {
        return std::string(reinterpret_cast<const char*>(_image.data() + at), size);
    }

  private:
    const Bytes& _image;
};

// An image under construction. It starts at full size and zeroed, so bytes that no call touches,
// such as the block padding and the rest of a short name field, come out as zeros. It does not
// grow: offsets must stay within the initial size.
class Writer {
  public:
    explicit Writer(std::size_t size) : _image(size, 0) {}

    void u8(std::size_t at, int value) { _image[at] = static_cast<std::uint8_t>(value & 0xFF); }
    // Stores the low 16 bits, high byte first. A negative value comes out in two's complement, so
    // -100 becomes FF 9C and s16 restores it; 70000 would be stored as 4464.
    void u16(std::size_t at, int value)
    {
        _image[at] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        _image[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
    }
    // Copies just the string's bytes, without a terminator or a length check; the caller cuts the
    // text to its field first.
    void text(std::size_t at, const std::string& value) { std::copy(value.begin(), value.end(), _image.begin() + at); }

    // Moves the buffer out, so this has to be the last call on a Writer.
    Bytes take() { return std::move(_image); }

  private:
    Bytes _image;
};

// Unpacks one byte per input and output: E4 gives 100 percent and phase 1. Only phase is assigned
// in inputs, so their other fields keep what the caller put there. The inputs array needs at least
// as many entries as the route has rows.
template <typename Route, typename Inputs>
void readRoute(const Reader& in, std::size_t at, Route& route, Inputs& inputs)
{
    for (std::size_t row = 0; row < route.size(); ++row)
        for (int output = 0; output < kOutputCount; ++output) {
            const int byte = in.u8(at + row * kOutputCount + output);
            route[row][output] = byte & pl::kRoutePercentMask;
            // Every byte of the row carries the phase; the last one (output 15) decides.
            inputs[row].phase = (byte & pl::kRoutePhaseBit) ? 1 : 0;
        }
}

// Repeats the input's phase in each byte of its row, so readRoute finds the same phase whichever
// byte decides. Percentages are cut to seven bits: 130 would be stored as 2.
template <typename Route, typename Inputs>
void writeRoute(Writer& out, std::size_t at, const Route& route, const Inputs& inputs)
{
    for (std::size_t row = 0; row < route.size(); ++row)
        for (int output = 0; output < kOutputCount; ++output)
            out.u8(at + row * kOutputCount + output,
                   (route[row][output] & pl::kRoutePercentMask) | (inputs[row].phase ? pl::kRoutePhaseBit : 0));
}

// Overwrites mode in place, which is how fields absent from the block keep their base values. The
// caller has already checked that the whole block lies inside the image and has used the index
// byte to choose mode.
void readBlock(const Reader& in, std::size_t at, const pl::BlockLayout& layout, ModeModel& mode)
{
    for (int o = 0; o < kOutputCount; ++o) {
        mode.volumes[o] = in.s16(at + pl::kVolumes + 2 * o);
        mode.delays[o] = in.u16(at + pl::kDelays + 2 * o);
        mode.phases[o] = in.u8(at + pl::kPhases + o);

        // The five bytes are joined with the first as the most significant: band 0 is the lowest
        // bit of the last byte, band 35 is bit 3 of the first. The 40 bits need a 64-bit type.
        std::uint64_t mask = 0;
        for (std::size_t k = 0; k < pl::kBandMaskSize; ++k)
            mask = (mask << 8) | static_cast<std::uint64_t>(in.u8(at + pl::kBandMasks + pl::kBandMaskSize * o + k));

        const std::size_t filter = at + pl::kFilters + pl::kFilterSize * o;
        CrossOverModel& crossOver = mode.crossOvers[o];
        crossOver.highFrequency = in.u16(filter + pl::kFilterHighFrequency);
        crossOver.highSlope = in.s8(filter + pl::kFilterHighSlope);
        crossOver.lowFrequency = in.u16(filter + pl::kFilterLowFrequency);
        crossOver.lowSlope = in.s8(filter + pl::kFilterLowSlope);

        // The record holds three runs, not one entry per band: band 2 has its gain at offset 4,
        // its Q value at 74 and its frequency at 112.
        const std::size_t eq = at + pl::kEqualizers + pl::kEqualizerSize * o;
        for (int b = 0; b < kBandCount; ++b) {
            EqualizerModel& band = mode.equalizers[o][b];
            band.valid = static_cast<int>((mask >> b) & 1U);
            band.gain = in.s16(eq + pl::kEqGains + 2 * b);
            band.qValue = in.u8(eq + pl::kEqQValues + b);
            band.frequency = in.u16(eq + pl::kEqFrequencies + 2 * b);
        }
    }
    for (std::size_t i = 0; i < mode.reserved.size(); ++i)
        mode.reserved[i] = in.u8(at + pl::kReserved + i);
    mode.masterVolume = in.s8(at + pl::kMasterVolume);
    readRoute(in, at + pl::kHighRoute, mode.highRoute, mode.highInputs);
    readRoute(in, at + pl::kLowRoute, mode.lowRoute, mode.lowInputs);
    readRoute(in, at + pl::kDigitRoute, mode.digitRoute, mode.digitInputs);
    // Version 5 has zeros for the mix offsets, so without this test the start of the block would
    // be read as mix data.
    if (layout.hasMix) {
        for (int slot = 0; slot < kMixSlotCount; ++slot)
            mode.mixSources[slot] = in.u8(at + layout.mixSources + slot);
        readRoute(in, at + layout.mixRoute, mode.mixRoute, mode.mixInputs);
    }
    // One byte holds both switches of the three gates: 29 hex (bits 0, 3 and 5) turns gate 0 on
    // and sets standby for gates 0 and 2.
    const int flags = in.u8(at + layout.noiseFlags);
    for (int n = 0; n < kNoiseCount; ++n) {
        NoiseModel& noise = mode.noises[n];
        noise.isOn = (flags >> n) & 1;
        noise.standby = ((flags >> (pl::kNoiseStandbyShift + n)) & 1) != 0;
        noise.value = in.s8(at + layout.noiseValues + 2 * n);
        noise.time = in.s8(at + layout.noiseValues + 2 * n + 1);
    }
    for (std::size_t i = 0; i < mode.frequencyMix.size(); ++i)
        mode.frequencyMix[i] = in.s8(at + layout.frequencyMix + i);
}

void writeBlock(Writer& out, std::size_t at, const pl::BlockLayout& layout, int index, const ModeModel& mode)
{
    out.u8(at + pl::kBlockIndex, index);
    for (int o = 0; o < kOutputCount; ++o) {
        out.u16(at + pl::kVolumes + 2 * o, mode.volumes[o]);
        out.u16(at + pl::kDelays + 2 * o, mode.delays[o]);
        out.u8(at + pl::kPhases + o, mode.phases[o]);

        // Only the lowest bit of valid counts. The one being shifted must be 64 bits wide, as
        // bands 32 to 35 lie beyond a 32-bit integer.
        std::uint64_t mask = 0;
        for (int b = 0; b < kBandCount; ++b)
            if (mode.equalizers[o][b].valid & 1)
                mask |= std::uint64_t{1} << b;
        // The highest byte goes first, with shifts of 32, 24, 16, 8 and 0, the order in which
        // readBlock joins them.
        for (std::size_t k = 0; k < pl::kBandMaskSize; ++k)
            out.u8(at + pl::kBandMasks + pl::kBandMaskSize * o + k,
                   static_cast<int>((mask >> (8 * (pl::kBandMaskSize - 1 - k))) & 0xFF));

        const std::size_t filter = at + pl::kFilters + pl::kFilterSize * o;
        const CrossOverModel& crossOver = mode.crossOvers[o];
        out.u16(filter + pl::kFilterHighFrequency, crossOver.highFrequency);
        out.u8(filter + pl::kFilterHighSlope, crossOver.highSlope);
        out.u16(filter + pl::kFilterLowFrequency, crossOver.lowFrequency);
        out.u8(filter + pl::kFilterLowSlope, crossOver.lowSlope);

        const std::size_t eq = at + pl::kEqualizers + pl::kEqualizerSize * o;
        for (int b = 0; b < kBandCount; ++b) {
            const EqualizerModel& band = mode.equalizers[o][b];
            out.u16(eq + pl::kEqGains + 2 * b, band.gain);
            out.u8(eq + pl::kEqQValues + b, band.qValue);
            out.u16(eq + pl::kEqFrequencies + 2 * b, band.frequency);
        }
    }
    for (std::size_t i = 0; i < mode.reserved.size(); ++i)
        out.u8(at + pl::kReserved + i, mode.reserved[i]);
    out.u8(at + pl::kMasterVolume, mode.masterVolume);
    writeRoute(out, at + pl::kHighRoute, mode.highRoute, mode.highInputs);
    writeRoute(out, at + pl::kLowRoute, mode.lowRoute, mode.lowInputs);
    writeRoute(out, at + pl::kDigitRoute, mode.digitRoute, mode.digitInputs);
    if (layout.hasMix) {
        for (int slot = 0; slot < kMixSlotCount; ++slot)
            out.u8(at + layout.mixSources + slot, mode.mixSources[slot]);
        writeRoute(out, at + layout.mixRoute, mode.mixRoute, mode.mixInputs);
    }
    // The gates share this byte, so it is collected over the loop and written once afterwards.
    int flags = 0;
    for (int n = 0; n < kNoiseCount; ++n) {
        const NoiseModel& noise = mode.noises[n];
        flags |= (noise.isOn & 1) << n;
        flags |= (noise.standby ? 1 : 0) << (pl::kNoiseStandbyShift + n);
        out.u8(at + layout.noiseValues + 2 * n, noise.value);
        out.u8(at + layout.noiseValues + 2 * n + 1, noise.time);
    }
    out.u8(at + layout.noiseFlags, flags);
    for (std::size_t i = 0; i < mode.frequencyMix.size(); ++i)
        out.u8(at + layout.frequencyMix + i, mode.frequencyMix[i]);
}

// Where an image of size bytes is cut short, in words.
std::string truncationError(std::size_t size, const pl::BlockLayout& layout)
{
    // The header case has to come first, because the unsigned subtraction below would wrap for a
    // smaller size. In version 6, 4000 bytes give 3978 / 3610 = 1, reported as mode block 2 of 6.
    // The size must be below the full file size.
    std::string where;
    if (size < pl::kBlocksOffset) {
        where = "the header";
    } else if (size < pl::tailOffset(layout)) {
        const std::size_t block = (size - pl::kBlocksOffset) / layout.size;
        where = "mode block " + std::to_string(block + 1) + " of " + std::to_string(kModeCount);
    } else {
        where = "the source, slave flag and names after the mode blocks";
    }
    return "the file is cut short: it ends inside " + where + " (" + std::to_string(size) + " of " +
           std::to_string(pl::fileSize(layout)) + " bytes for version " + std::to_string(layout.version) + ")";
}

// Returns false at the first bad field with result set; names before it are already replaced. On
// success result is left alone.
bool readNames(const Reader& in, std::size_t at, const char* kind, std::array<std::string, kOutputCount>& names,
               PresetResult& result)
{
    for (int i = 0; i < kOutputCount; ++i) {
        std::string name = in.text(at + pl::kNameFieldSize * i, pl::kNameFieldSize);
        if (!isValidUtf8(name)) {
            result = PresetResult::failure(PresetResult::Problem::Damaged,
                                           std::string(kind) + " name " + std::to_string(i + 1) +
                                               " is not valid UTF-8");
            return false;
        }
        // Removes zeros anywhere in the field, not just at its end. This cannot split a character,
        // since UTF-8 has no zero byte inside a multi-byte sequence.
        name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
        names[i] = std::move(name);
    }
    return true;
}

} // namespace

// On failure content holds whatever was filled in so far, starting from base, so callers must look
// at result before using it.
PresetDecodeResult PresetCodec::decode(const Bytes& image, const std::array<ModeModel, kModeCount>& base)
{
    PresetDecodeResult decoded;
    PresetContent& content = decoded.content;
    content.modes = base;

    // From six bytes on, both the magic (bytes 0 to 4) and the version (byte 5) can be read.
    if (image.size() <= pl::kVersionOffset) {
        decoded.result = PresetResult::failure(PresetResult::Problem::NotAPreset,
                                               "the file is too short to be a preset (" +
                                                   std::to_string(image.size()) + " bytes)");
        return decoded;
    }
    const Reader in(image);
    if (in.text(pl::kMagicOffset, pl::kMagic.size()) != pl::kMagic) {
        decoded.result = PresetResult::failure(PresetResult::Problem::NotAPreset,
                                               "not a preset file: it does not start with \"TUNER\"");
        return decoded;
    }
    content.version = in.u8(pl::kVersionOffset);
    const pl::BlockLayout* layout = pl::layoutOf(content.version);
    if (!layout) {
        decoded.result = PresetResult::failure(PresetResult::Problem::UnsupportedVersion,
                                               "unsupported preset version " + std::to_string(content.version) +
                                               " (versions 5 and 6 can be read)");
        return decoded;
    }
    // This check covers the fixed offsets of all later reads, blocks and tail alike.
    if (image.size() < pl::fileSize(*layout)) {
        // The header is read as far as it goes, so that the loader can still report it.
        if (image.size() >= pl::kBlocksOffset) {
            for (int o = 0; o < kOutputCount; ++o)
                content.eqValidNumbers[o] = in.u8(pl::kValidNumbersOffset + o);
            decoded.headerRead = true;
        }
        decoded.result = PresetResult::failure(PresetResult::Problem::CutShort, truncationError(image.size(), *layout));
        return decoded;
    }

    for (int o = 0; o < kOutputCount; ++o)
        content.eqValidNumbers[o] = in.u8(pl::kValidNumbersOffset + o);
    decoded.headerRead = true;

    for (int block = 0; block < kModeCount; ++block) {
        const std::size_t at = pl::blockOffset(*layout, block);
        // A byte is never negative, so the upper bound is enough. If two blocks name the same
        // mode, the later one wins.
        const int index = in.u8(at + pl::kBlockIndex);
        if (index >= kModeCount) {
            decoded.result =
                PresetResult::failure(PresetResult::Problem::Damaged, "mode block " + std::to_string(block + 1) + " of " + std::to_string(kModeCount) +
                                      " names mode " + std::to_string(index) + "; only modes 0 to 5 exist");
            return decoded;
        }
        readBlock(in, at, *layout, content.modes[index]);
    }

    const std::size_t tail = pl::tailOffset(*layout);
    content.source = in.u8(tail + pl::kTailSource);
    content.bluetoothSlave = in.u8(tail + pl::kTailBluetoothSlave) != 0;
    content.savedModes = in.u8(tail + pl::kTailSavedModes);
    if (!readNames(in, tail + pl::kTailInputNames, "input", content.inputNames, decoded.result) ||
        !readNames(in, tail + pl::kTailOutputNames, "output", content.outputNames, decoded.result))
        return decoded;

    // A value the screens cannot set would reach the DSP as something else.
    if (const std::string problem = PresetLimits::problem(content); !problem.empty()) {
        decoded.result = PresetResult::failure(PresetResult::Problem::OutOfRange, problem);
        return decoded;
    }
    decoded.result = PresetResult::success();
    return decoded;
}

// Does not consult PresetLimits, so content with values out of range still yields an image, one
// that decode may refuse.
Bytes PresetCodec::encode(const PresetContent& content)
{
    const pl::BlockLayout* layout = pl::layoutOf(content.version);
    if (!layout)
        throw std::invalid_argument("presets are written as version 5 or 6, not " + std::to_string(content.version));

    Writer out(pl::fileSize(*layout));
    out.text(pl::kMagicOffset, std::string(pl::kMagic));
    out.u8(pl::kVersionOffset, layout->version);
    for (int o = 0; o < kOutputCount; ++o)
        out.u8(pl::kValidNumbersOffset + o, content.eqValidNumbers[o]);
    for (int mode = 0; mode < kModeCount; ++mode)
        writeBlock(out, pl::blockOffset(*layout, mode), *layout, mode, content.modes[mode]);

    const std::size_t tail = pl::tailOffset(*layout);
    out.u8(tail + pl::kTailSource, content.source);
    out.u8(tail + pl::kTailBluetoothSlave, content.bluetoothSlave ? 1 : 0);
    out.u8(tail + pl::kTailSavedModes, content.savedModes);
    // A name of exactly 10 bytes fills its field with no zero after it; readNames takes the fixed
    // width and needs no terminator.
    for (int i = 0; i < kOutputCount; ++i) {
        out.text(tail + pl::kTailInputNames + pl::kNameFieldSize * i,
                 truncateUtf8(content.inputNames[i], pl::kNameFieldSize));
        out.text(tail + pl::kTailOutputNames + pl::kNameFieldSize * i,
                 truncateUtf8(content.outputNames[i], pl::kNameFieldSize));
    }
    return out.take();
}

} // namespace korvell
