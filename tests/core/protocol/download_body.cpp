/*
 * Builds a known device state and lays it out byte by byte as the parameter download, so a test
 * has both the input and the result it should produce. distinctState fills a DeviceState from a
 * seeded counter; encodeDownloadBody writes header, six mode records and tail into a zeroed
 * buffer, taking each record from encodeModeRecord. Two-byte numbers go out high byte first.
 * Protocol 1 has its own layout and any other version takes the second one. Bytes that no call
 * writes stay 0.
 */
#include "download_body.h"

namespace korvell::testing {

namespace {

// Offsets of the layout, written out independently of the system's constants.
constexpr std::size_t kRecordV1 = 2916;
// Six mix sources and 6 * 16 mix route bytes follow the protocol 1 fields: 2916 + 6 + 96 = 3018.
constexpr std::size_t kRecordV2 = 3018;
constexpr std::size_t kFirstRecord = 62;

// at() throws when the offset lies past the buffer, so a wrong offset ends the test instead of
// writing outside the body.
void put16(Bytes& bytes, std::size_t offset, int value)
{
    bytes.at(offset) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value & 0xFF);
}

// Keeping the low eight bits gives negative values their two's complement form: -40 is stored as
// 0xD8.
void put8(Bytes& bytes, std::size_t offset, int value) { bytes.at(offset) = static_cast<std::uint8_t>(value & 0xFF); }

// Values that step through their range so that neighbours always differ.
class Pattern {
public:
    explicit Pattern(int seed) : _n(seed) {}
    int byte() { return (_n++ * 97 + 13) & 0xFF; }
    int signedByte() { return static_cast<std::int8_t>(byte()); }
    int u16() { return (_n++ * 7919 + 101) & 0xFFFF; }
    // Stays within 0 to 100, so even with the phase bit a route byte reaches at most 128 + 100 =
    // 228 and cannot be mistaken for the 255 of an unavailable input.
    int percent() { return (_n++ * 37 + 5) % 101; }
    bool flag() { return ((_n++ * 5) >> 1) & 1; }

private:
    int _n;
};

// The unavailable input gets phase 0 and percentages of 0, because its download byte of 255 has no
// room for either and the decoded state could not match otherwise.
template <typename Routes, typename Inputs>
void fillRoutes(Pattern& pattern, Routes& routes, Inputs& inputs, int unavailableInput)
{
    for (std::size_t i = 0; i < routes.size(); ++i) {
        const bool unavailable = static_cast<int>(i) == unavailableInput;
        inputs[i].disabled = unavailable ? 1 : 0;
        inputs[i].phase = unavailable ? 0 : static_cast<int>(i % 2);
        for (int& route : routes[i])
            route = unavailable ? 0 : pattern.percent();
    }
}

template <typename Routes, typename Inputs>
void putRoutes(Bytes& bytes, std::size_t offset, const Routes& routes, const Inputs& inputs, RouteForm form)
{
    for (std::size_t i = 0; i < routes.size(); ++i) {
        for (std::size_t j = 0; j < 16; ++j) {
            const bool unavailable = form == RouteForm::Download && inputs[i].disabled;
            // The phase takes the top bit: 50 percent with phase 1 is 128 + 50 = 0xB2.
            put8(bytes, offset + 16 * i + j, unavailable ? 0xFF : inputs[i].phase * 128 + routes[i][j]);
        }
    }
}

// A name may take up to 10 bytes, the spacing of the name slots; a shorter one is padded by the
// zeros of the buffer.
void putName(Bytes& bytes, std::size_t offset, const std::string& name)
{
    for (std::size_t k = 0; k < name.size(); ++k)
        bytes.at(offset + k) = static_cast<std::uint8_t>(name[k]);
}

} // namespace

DeviceState distinctState(int protocolVersion)
{
    DeviceState state;
    Pattern p(protocolVersion * 1000 + 1);
    state.protocolVersion = protocolVersion;
    state.routingEnabled = true;
    state.forceLinked = true;
    state.activatedAt = LocalDateTime{2023, 8, 6, 14, 5, 9};
    for (int o = 0; o < 16; ++o) {
        state.mutes[o] = p.byte();
        // Bytes 37 to 52 of the body hold the tests in protocol 1 and the masks otherwise. The set
        // that is not carried gets the value expected in the store: 0 for tests, 65535 for masks.
        state.tests[o] = protocolVersion == 1 ? p.byte() : 0;
    }
    for (int& mask : state.masks)
        mask = protocolVersion == 1 ? 65535 : p.u16();
    state.eqBandCount = 31;
    for (int i = 0; i < 8; ++i)
        state.pairLimits[i] = 20 + i;

    for (int k = 0; k < 6; ++k) {
        ModeModel& m = state.modes[k];
        for (int o = 0; o < 16; ++o) {
            // A multiple of 25, since the record stores value / 25 in one byte and a remainder
            // would be lost.
            m.volumes[o] = p.signedByte() * 25;
            m.delays[o] = p.u16();
            m.phases[o] = p.byte();
            CrossOverModel& filters = m.crossOvers[o];
            // Values in braces are evaluated from left to right, which keeps the order of the
            // draws fixed.
            filters = CrossOverModel{p.u16(), p.signedByte(), p.u16(), p.signedByte()};
            for (int b = 0; b < 36; ++b) {
                EqualizerModel& band = m.equalizers[o][b];
                band.valid = p.flag() ? 1 : 0;
                band.gain = p.signedByte() * 25;
                band.qValue = p.byte();
                band.frequency = p.u16();
            }
        }
        for (int& value : m.reserved)
            value = p.byte();
        m.masterVolume = p.signedByte();
        fillRoutes(p, m.highRoute, m.highInputs, k);
        // The low table has 4 inputs and the digit table 2, so the remainder keeps the index in
        // range: mode 5 marks input 1 in both.
        fillRoutes(p, m.lowRoute, m.lowInputs, k % 4);
        fillRoutes(p, m.digitRoute, m.digitInputs, k % 2);
        for (NoiseModel& gate : m.noises)
            gate = NoiseModel{p.flag() ? 1 : 0, p.signedByte(), p.signedByte(), p.flag()};
        for (int& value : m.frequencyMix)
            value = p.signedByte();
        if (protocolVersion != 1) {
            for (int& source : m.mixSources)
                source = p.byte();
            m.mixSources[k] = 255;
            fillRoutes(p, m.mixRoute, m.mixInputs, k);
        }
    }
    state.source = 7;
    state.bluetoothSlave = true;
    state.savedModes = 0x2D;
    // The third and fourth names fill their 10 bytes exactly, the fourth with three 3-byte
    // characters and a letter.
    const std::string inputNames[] = {"Front L", "前左", "0123456789", "低音炮A", ""};
    for (int i = 0; i < 16; ++i) {
        state.inputNames[i] = inputNames[i % 5] + (i % 5 < 2 ? std::to_string(i) : "");
        state.outputNames[i] = "Out " + std::to_string(i * 7);
    }
    state.outputNames[15] = "高音右";
    state.reserveFlags = protocolVersion == 1 ? std::array<bool, 3>{} : std::array<bool, 3>{true, false, true};
    // Differs from 5, the number in the last mode record, so a test can tell which of the two
    // reached the store.
    state.activeIndex = 4;
    return state;
}

Bytes encodeModeRecord(const ModeModel& m, int modeNumber, int protocolVersion, RouteForm form)
{
    Bytes r(protocolVersion == 1 ? kRecordV1 : kRecordV2, 0);
    put8(r, 0, modeNumber);
    for (int o = 0; o < 16; ++o) {
        put8(r, 1 + o, m.volumes[o] / 25);
        put16(r, 17 + 2 * o, m.delays[o]);
        put8(r, 49 + o, m.phases[o]);
        // Band b is bit b of a 36-bit number written in five bytes, high byte first: band 35 is
        // 0x08 in the first byte, band 0 is 0x01 in the fifth.
        std::uint64_t mask = 0;
        for (int b = 0; b < 36; ++b)
            mask |= static_cast<std::uint64_t>(m.equalizers[o][b].valid != 0) << b;
        put8(r, 65 + 5 * o, static_cast<int>(mask >> 32));
        for (int k = 0; k < 4; ++k)
            put8(r, 66 + 5 * o + k, static_cast<int>(mask >> (24 - 8 * k)));
        put16(r, 145 + 6 * o, m.crossOvers[o].highFrequency);
        put8(r, 147 + 6 * o, m.crossOvers[o].highSlope);
        put16(r, 148 + 6 * o, m.crossOvers[o].lowFrequency);
        put8(r, 150 + 6 * o, m.crossOvers[o].lowSlope);
        for (int b = 0; b < 36; ++b) {
            put8(r, 241 + 36 * o + b, m.equalizers[o][b].gain / 25);
            put8(r, 817 + 36 * o + b, m.equalizers[o][b].qValue);
            put16(r, 1393 + 2 * (36 * o + b), m.equalizers[o][b].frequency);
        }
    }
    for (int i = 0; i < 4; ++i)
        put8(r, 2545 + i, m.reserved[i]);
    put8(r, 2549, m.masterVolume);
    putRoutes(r, 2554, m.highRoute, m.highInputs, form);
    putRoutes(r, 2810, m.lowRoute, m.lowInputs, form);
    putRoutes(r, 2874, m.digitRoute, m.digitInputs, form);
    int flags = 0;
    // Bits 0 to 2 hold isOn and bits 3 to 5 standby: gate 1 with both set gives 2 + 16 = 18. isOn
    // has to be 0 or 1 to keep to its own bit.
    for (int e = 0; e < 3; ++e)
        flags |= (m.noises[e].isOn << e) | (static_cast<int>(m.noises[e].standby) << (3 + e));
    put8(r, 2906, flags);
    for (int e = 0; e < 3; ++e) {
        put8(r, 2907 + 2 * e, m.noises[e].value);
        put8(r, 2908 + 2 * e, m.noises[e].time);
    }
    for (int i = 0; i < 3; ++i)
        put8(r, 2913 + i, m.frequencyMix[i]);
    if (protocolVersion != 1) {
        for (int s = 0; s < 6; ++s)
            put8(r, 2916 + s, m.mixSources[s]);
        putRoutes(r, 2922, m.mixRoute, m.mixInputs, form);
    }
    return r;
}

Bytes encodeDownloadBody(const DeviceState& s)
{
    const int p = s.protocolVersion;
    const std::size_t record = p == 1 ? kRecordV1 : kRecordV2;
    const std::size_t tail = kFirstRecord + 6 * record;
    // Protocol 1 gives 62 + 6 * 2916 + 324 = 17882 bytes, the other layout 62 + 6 * 3018 + 325 =
    // 18495; its extra tail byte holds the reserve flags.
    Bytes body(tail + (p == 1 ? 324 : 325), 0);
    put8(body, 0, 0);
    put8(body, 1, p);
    put16(body, 2, (s.routingEnabled ? 1 : 0) | (s.forceLinked ? 4 : 0));
    // Without a date bytes 6 to 12 stay 0, and a year of 0 leaves the receiver's stored date as it
    // is.
    if (s.activatedAt) {
        put16(body, 6, s.activatedAt->year);
        put8(body, 8, s.activatedAt->month);
        put8(body, 9, s.activatedAt->day);
        put8(body, 10, s.activatedAt->hour);
        put8(body, 11, s.activatedAt->minute);
        put8(body, 12, s.activatedAt->second);
    }
    for (int o = 0; o < 16; ++o)
        put8(body, 21 + o, s.mutes[o]);
    if (p == 1) {
        for (int o = 0; o < 16; ++o)
            put8(body, 37 + o, s.tests[o]);
    } else {
        for (int i = 0; i < 8; ++i)
            put16(body, 37 + 2 * i, s.masks[i]);
    }
    put8(body, 53, s.eqBandCount);
    for (int i = 0; i < 8; ++i)
        put8(body, 54 + i, s.pairLimits[i]);
    for (int k = 0; k < 6; ++k) {
        const Bytes r = encodeModeRecord(s.modes[k], k, p, RouteForm::Download);
        std::copy(r.begin(), r.end(), body.begin() + static_cast<std::ptrdiff_t>(kFirstRecord + k * record));
    }
    put8(body, tail, s.source);
    put8(body, tail + 1, s.bluetoothSlave ? 1 : 0);
    put8(body, tail + 2, s.savedModes);
    for (int i = 0; i < 16; ++i) {
        putName(body, tail + 3 + 10 * i, s.inputNames[i]);
        putName(body, tail + 163 + 10 * i, s.outputNames[i]);
    }
    if (p != 1)
        put8(body, tail + 323, (s.reserveFlags[0] ? 1 : 0) | (s.reserveFlags[1] ? 2 : 0) | (s.reserveFlags[2] ? 4 : 0));
    // Last in both layouts: at tail + 323 in protocol 1, one byte later when the reserve flags
    // come before it.
    put8(body, body.size() - 1, s.activeIndex);
    return body;
}

} // namespace korvell::testing
