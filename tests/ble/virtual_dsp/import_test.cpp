/*
 * Checks how the simulated DSP takes in settings a host sends slice by slice, and that a mode
 * record survives being written and read back. Payloads are laid out by hand at fixed byte
 * offsets, so the device's reading is tested against literal bytes and not against its own writer.
 * A payload is wrapped in a v2 frame and written to the fixture's device; state can be inspected
 * right after the write, while acknowledgements appear in frames() once settle() has run the paced
 * sending. The codec tests at the end need no device.
 */
#include "ble/virtual_dsp/dsp_byte_reader.h"
#include "ble/virtual_dsp/dsp_byte_writer.h"
#include "ble/virtual_dsp/mode_record_codec.h"
#include "device_fixture.h"

#include <string>

namespace korvell {
namespace {

using namespace virtual_dsp;

using host_bytes::put16;
using host_bytes::v2;

// A mode slice as the host builds it, with a few fields set at their offsets
// and everything else zero.
Bytes modeSlice(int slice, int protocolVersion)
{
    // Version 2 adds 102 bytes at the end: six mix sources and six rows of sixteen route bytes, 6
    // + 96.
    const std::size_t size = protocolVersion == 1 ? 2916 : 3018;
    Bytes record(size, 0);
    record[0] = static_cast<std::uint8_t>(slice);
    // Volumes are signed bytes in quarter decibels: 0xD8 is -40, which the model holds as -40 * 25
    // = -1000.
    record[1 + 5] = 0xD8;
    put16(record, 17 + 2 * 3, 300);
    record[49 + 7] = 1;
    // Each output has a five-byte mask of valid bands, highest bands first, so output 2 starts at
    // 65 + 10. Band 35 is bit 3 of the first byte and band 0 is bit 0 of the last.
    record[65 + 10] = 0x08;
    record[65 + 14] = 0x01;
    // Big-endian 0x0050 = 80, slope 0xE8 = -24, then 0x4E20 = 20000 and slope 0, stored for output
    // 1 at six bytes per output.
    const Bytes filter{0x00, 0x50, 0xE8, 0x4E, 0x20, 0x00};
    std::copy(filter.begin(), filter.end(), record.begin() + 145 + 6);
    // Gains, Q values and frequencies lie in three separate tables indexed by output * 36 + band.
    // Frequencies take two bytes, so their index is doubled. Gain 0x30 is 48 quarter decibels, or
    // 1200.
    record[241 + 2 * 36 + 5] = 0x30;
    record[817 + 2 * 36 + 5] = 45;
    put16(record, 1393 + 2 * (2 * 36 + 5), 1234);
    record[2545] = 9;
    record[2549] = 0xF4;
    // The top bit of a route byte carries the input's phase and the low seven bits the percentage,
    // so 0xB2 is phase 1 with 50.
    for (int output = 0; output < 16; ++output)
        record[2554 + 16 * 3 + output] = 0x80;
    record[2554 + 16 * 3 + 3] = 0xB2;
    record[2810 + 16 + 15] = 0x64;
    record[2874] = 0x32;
    record[2906] = 0x09;
    record[2907] = 0xBF;
    record[2908] = 10;
    record[2913] = 1;
    record[2914] = 60;
    record[2915] = 40;
    if (protocolVersion != 1) {
        const Bytes sources{255, 0, 1, 2, 3, 4};
        std::copy(sources.begin(), sources.end(), record.begin() + 2916);
        record[2922 + 16 * 5] = 0x50;
    }
    // The slice number appears twice: here in the payload header and again as the first byte of
    // the record.
    Bytes payload{2, static_cast<std::uint8_t>(slice)};
    payload.insert(payload.end(), record.begin(), record.end());
    return payload;
}

// A device slice: source 3, slave on, saved modes 0x3F, input 0 "Main", output 15 "低音炮".
Bytes deviceSlice(int slice)
{
    Bytes payload{2, static_cast<std::uint8_t>(slice), 3, 1, 0x3F};
    // The 323 bytes are source, slave flag and saved modes, then 160 bytes for each group of
    // names. A name has ten bytes, so output 15 lies 150 bytes into its group; its nine UTF-8
    // bytes fit.
    payload.resize(2 + 323, 0);
    const std::string input = "Main";
    std::copy(input.begin(), input.end(), payload.begin() + 5);
    const std::string output = "低音炮";
    std::copy(output.begin(), output.end(), payload.begin() + 5 + 160 + 150);
    return payload;
}

// Neighbours left at zero are checked too, so a value read from a shifted offset shows up. Band 5
// of output 2 must keep its gain, frequency and Q although its valid bit is clear.
void expectSliceFields(const ModeModel& mode, int protocolVersion)
{
    EXPECT_EQ(mode.volumes[5], -1000);
    EXPECT_EQ(mode.volumes[4], 0);
    EXPECT_EQ(mode.delays[3], 300);
    EXPECT_EQ(mode.phases[7], 1);
    EXPECT_EQ(mode.equalizers[2][35].valid, 1);
    EXPECT_EQ(mode.equalizers[2][0].valid, 1);
    EXPECT_EQ(mode.equalizers[2][1].valid, 0);
    EXPECT_EQ(mode.crossOvers[1], (CrossOverModel{80, -24, 20000, 0}));
    EXPECT_EQ(mode.equalizers[2][5], (EqualizerModel{0, 1200, 1234, 45}));
    EXPECT_EQ(mode.reserved, (std::array<int, 4>{9, 0, 0, 0}));
    EXPECT_EQ(mode.masterVolume, -12);
    EXPECT_EQ(mode.highRoute[3][3], 50);
    EXPECT_EQ(mode.highRoute[3][0], 0);
    EXPECT_EQ(mode.highInputs[3].phase, 1);
    EXPECT_EQ(mode.lowRoute[1][15], 100);
    EXPECT_EQ(mode.lowInputs[1].phase, 0);
    EXPECT_EQ(mode.digitRoute[0][0], 50);
    EXPECT_EQ(mode.noises[0], (NoiseModel{1, -65, 10, true}));
    EXPECT_EQ(mode.noises[1], (NoiseModel{0, 0, 0, false}));
    EXPECT_EQ(mode.frequencyMix, (std::array<int, 3>{1, 60, 40}));
    if (protocolVersion != 1) {
        EXPECT_EQ(mode.mixSources, (std::array<int, 6>{255, 0, 1, 2, 3, 4}));
        EXPECT_EQ(mode.mixRoute[5][0], 80);
    } else {
        EXPECT_EQ(mode.mixSources, ModeModel().mixSources) << "version 1 carries no mix data";
        EXPECT_EQ(mode.mixRoute, ModeModel().mixRoute);
    }
}

class Import : public DeviceFixture, public ::testing::WithParamInterface<int> {};

// The frame is v2 for both protocol versions; only the size of the record inside it changes.
TEST_P(Import, ModeSliceFillsItsMemoryAndIsAcknowledged)
{
    const int version = GetParam();
    VirtualDspSettings settings;
    settings.protocolVersion = version;
    make(settings);
    connectAccepted();
    write(v2(modeSlice(4, version)));
    settle();
    expectSliceFields(dsp->state().modes[4], version);
    EXPECT_EQ(dsp->state().working, ModeModel()) << "mode 4 is not the running mode";
    const auto sent = frames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].version, 2);
    EXPECT_EQ(sent[0].code, 1);
}

// A fresh device runs mode 0, so this slice must reach the working set, and it does so within the
// write, without settle().
TEST_P(Import, SliceOfTheRunningModeAlsoBecomesItsWorkingSet)
{
    const int version = GetParam();
    VirtualDspSettings settings;
    settings.protocolVersion = version;
    make(settings);
    connectAccepted();
    write(v2(modeSlice(0, version)));
    expectSliceFields(dsp->state().working, version);
}

TEST_P(Import, WrongSizedSliceIsRejectedAndNotAcknowledged)
{
    const int version = GetParam();
    VirtualDspSettings settings;
    settings.protocolVersion = version;
    make(settings);
    connectAccepted();
    // A slice of the other protocol version's size.
    write(v2(modeSlice(2, version == 1 ? 2 : 1)));
    settle();
    EXPECT_EQ(dsp->state().modes[2], ModeModel());
    EXPECT_TRUE(frames().empty());
    EXPECT_TRUE(console.contains("import slice rejected"));
}

// The generator gives each case a readable suffix, Version1 or Version2, in place of an index.
INSTANTIATE_TEST_SUITE_P(Versions, Import, ::testing::Values(1, 2),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

using Imports = DeviceFixture;

TEST_F(Imports, DeviceSlicesCarryTheNamesAndDeviceValues)
{
    make();
    connectAccepted();
    write(v2(deviceSlice(6)));
    const auto& state = dsp->state();
    EXPECT_EQ(state.source, 3);
    EXPECT_TRUE(state.bluetoothSlave);
    EXPECT_EQ(state.savedModes, 0x3F);
    EXPECT_EQ(state.inputNames[0], "Main");
    EXPECT_EQ(state.inputNames[1], "");
    EXPECT_EQ(state.outputNames[15], "低音炮");
}

// Slices 0 to 5 hold one mode each, 6 and 7 the device values. The acknowledgement names the slice
// it answers in its second byte.
TEST_F(Imports, EightSlicesAreEachAcknowledged)
{
    make();
    connectAccepted();
    for (int slice = 0; slice < 8; ++slice) {
        write(v2(slice < 6 ? modeSlice(slice, 2) : deviceSlice(slice)));
        settle();
    }
    EXPECT_EQ(dsp->importSlices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    const auto sent = frames();
    ASSERT_EQ(sent.size(), 8u);
    for (int slice = 0; slice < 8; ++slice)
        EXPECT_EQ(sent[slice].payload, (Bytes{1, static_cast<std::uint8_t>(slice)}));
}

// The third acknowledgement belongs to slice 2, so the frames sent answer 0, 1 and 3, and the last
// of them sits at index 2.
TEST_F(Imports, WithheldAcknowledgementIsTheNthOfTheConnectionOnly)
{
    VirtualDspSettings settings;
    settings.faults.withholdAck = 3;
    make(settings);
    connectAccepted();
    for (int slice = 0; slice < 4; ++slice)
        write(v2(modeSlice(slice, 2)));
    settle();
    EXPECT_EQ(dsp->importSlices().size(), 4u) << "the slice is applied, only its answer is lost";
    EXPECT_EQ(frames().size(), 3u);
    EXPECT_EQ(frames()[2].payload, (Bytes{1, 3}));
}

// The greeting alone does not open a device that requires a password, so the slice must leave
// neither state nor an entry in the slice list.
TEST_F(Imports, SliceBeforeAuthenticationIsIgnored)
{
    VirtualDspSettings settings;
    settings.passwordRequired = true;
    settings.password = 1;
    make(settings);
    write(greeting());
    write(v2(modeSlice(1, 2)));
    EXPECT_EQ(dsp->state().modes[1], ModeModel());
    EXPECT_TRUE(dsp->importSlices().empty());
}

// The decibel values are multiples of 25 because the record keeps only quarter decibels; -3200
// becomes -128, the lowest value of a signed byte.
TEST(ModeRecordCodec, DownloadRecordReadsBackAsTheSameModeForQuarterDecibelValues)
{
    ModeModel mode;
    mode.volumes = {-1000, 25, 50, 0, -25, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, -3200};
    mode.delays[9] = 1000;
    mode.equalizers[7][12] = EqualizerModel{1, -1500, 333, 12};
    mode.crossOvers[14] = CrossOverModel{120, -48, 3000, -12};
    mode.masterVolume = -30;
    mode.highRoute[15][15] = 77;
    mode.highInputs[15].phase = 1;
    mode.noises[2] = NoiseModel{1, -90, 20, true};
    mode.frequencyMix = {1, -5, 100};
    mode.mixSources = {5, 4, 255, 255, 1, 0};
    mode.mixInputs[4].phase = 1;
    for (int version : {1, 2}) {
        DspByteWriter writer;
        ModeRecordCodec::write(writer, mode, 3, version);
        ASSERT_EQ(writer.size(), ModeRecordCodec::size(version));
        ModeModel back;
        DspByteReader reader(writer.data());
        ASSERT_TRUE(ModeRecordCodec::read(reader, version, back));
        ModeModel expected = mode;
        // A version 1 record has no room for the mix data, so those three fields are taken from
        // the result and drop out of the comparison.
        if (version == 1) {
            expected.mixSources = back.mixSources;
            expected.mixRoute = back.mixRoute;
            expected.mixInputs = back.mixInputs;
        }
        EXPECT_EQ(back, expected) << "version " << version;
    }
}

// One step is 25 units: -1012 / 25 = -40.48 gives -40, while -1013 / 25 = -40.52 gives -41.
// Results above the signed byte range are clamped, so 99999 ends at 127.
TEST(ModeRecordCodec, RoundsToTheNearestQuarterDecibelAwayFromZero)
{
    EXPECT_EQ(ModeRecordCodec::quarterDecibels(-1012), -40);
    EXPECT_EQ(ModeRecordCodec::quarterDecibels(-1013), -41);
    EXPECT_EQ(ModeRecordCodec::quarterDecibels(1262), 50);
    EXPECT_EQ(ModeRecordCodec::quarterDecibels(1263), 51);
    EXPECT_EQ(ModeRecordCodec::quarterDecibels(-12), 0);
    EXPECT_EQ(ModeRecordCodec::quarterDecibels(99999), 127);
}

} // namespace
} // namespace korvell
