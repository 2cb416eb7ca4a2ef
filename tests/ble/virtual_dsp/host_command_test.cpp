/*
 * Sends single host commands to a connected device and checks what each one does to its state. The
 * catalogue writes a valid frame after the handshake and runs a check on the resulting state,
 * expecting no answer. The impossible commands are well-formed frames with bad contents, which
 * must be logged and change nothing. The last tests cover effects that take several commands or
 * send a download: band limits, mode switching, factory reset and the command log.
 */
#include "device_fixture.h"

#include <functional>
#include <string>

namespace korvell {
namespace {

using host_bytes::v1;

// A whole-channel EQ payload: 36 values (16-bit or byte) and the 5-byte band mask.
Bytes channelPayload(int value, bool wide, Bytes mask)
{
    // Wide values give 36 * 2 + 5 = 77 bytes and narrow ones 36 + 5 = 41. The length has to match
    // the command, since the assembler drops frames whose length does not fit their code.
    Bytes payload;
    for (int band = 0; band < 36; ++band) {
        if (wide)
            payload.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
        payload.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    payload.insert(payload.end(), mask.begin(), mask.end());
    return payload;
}

Bytes gainPayload()
{
    // The mask marks bands 35 and 0 as active, the same two that get a gain below. Band n starts
    // at byte 2 * n, so band 35 is at 70, and -600 is 0xFDA8 in two's complement.
    Bytes payload = channelPayload(0, true, {0x08, 0, 0, 0, 0x01});
    payload[0] = 0x01; // band 0: 300 = 3.00 dB
    payload[1] = 0x2C;
    payload[70] = 0xFD; // band 35: -600
    payload[71] = 0xA8;
    return payload;
}

struct CommandCase {
    const char* name;
    Bytes frame;
    std::function<void(const VirtualDspState&)> check;
};

// DeviceFixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class HostCommand : public DeviceFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(HostCommand, IsAppliedToTheWorkingState)
{
    make();
    // Also clears the welcome from the collected output. Otherwise the check for no answer would
    // fail on frames sent before the command.
    connectAccepted();
    write(GetParam().frame);
    settle();
    GetParam().check(dsp->state());
    // A command can leave the expected state by luck, so the log must also show that it was
    // neither refused nor ignored.
    EXPECT_FALSE(console.contains("rejected"));
    EXPECT_FALSE(console.contains("not handled"));
    EXPECT_TRUE(notifications.empty()) << "parameter commands get no answer";
}

// Some codes contain the channel: 0x20 + 3 is the delay of output 3, 0x10 the volume of output 0
// and 48 + 7 the phase of output 7. Others, such as the crossover, carry it as the first payload
// byte. A volume byte counts quarter dB, so 0xD8 = -40 becomes -1000, while the master volume byte
// 0xF6 is stored unscaled as -10.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, HostCommand,
    ::testing::Values(
        CommandCase{"Delay", {0xEE, 0x23, 0x02, 0x01, 0x2C, 0x2D},
                    [](const auto& s) { EXPECT_EQ(s.working.delays[3], 300); }},
        CommandCase{"Volume", {0xEE, 0x10, 0x01, 0xD8, 0xD8},
                    [](const auto& s) { EXPECT_EQ(s.working.volumes[0], -1000); }},
        CommandCase{"Phase", v1(48 + 7, {1}), [](const auto& s) { EXPECT_EQ(s.working.phases[7], 1); }},
        CommandCase{"CrossOver", {0xEE, 0x51, 0x07, 0x01, 0x00, 0x50, 0xE8, 0x4E, 0x20, 0x00, 0xA7},
                    [](const auto& s) { EXPECT_EQ(s.working.crossOvers[1], (CrossOverModel{80, -24, 20000, 0})); }},
        CommandCase{"MixSlotAsDigitalInput", {0xEE, 0x0D, 0x04, 0x02, 0x03, 0x04, 0xB2, 0xBB},
                    [](const auto& s) {
                        // The payload is kind, input, output and level. Kind 2 is digital, but
                        // input 3 lies beyond the two inputs of digitRoute and lands in mix slot 3
                        // - 2 = 1. 0xB2 splits into phase 1 and level 50. digitRoute must keep its
                        // defaults.
                        EXPECT_EQ(s.working.mixRoute[1][4], 50);
                        EXPECT_EQ(s.working.mixInputs[1].phase, 1);
                        EXPECT_EQ(s.working.digitRoute, ModeModel().digitRoute);
                    }},
        CommandCase{"MixHighLevel", v1(13, {0, 5, 9, 0x64}),
                    [](const auto& s) {
                        // 0x64 has its top bit clear, so the level is 100 and the phase 0.
                        EXPECT_EQ(s.working.highRoute[5][9], 100);
                        EXPECT_EQ(s.working.highInputs[5].phase, 0);
                    }},
        CommandCase{"MixLowLevelWithPhase", v1(13, {1, 3, 15, 0x8A}),
                    [](const auto& s) {
                        // 0x8A is 0x80 + 10: the top bit sets the phase of the whole input, the
                        // rest the level of this one route.
                        EXPECT_EQ(s.working.lowRoute[3][15], 10);
                        EXPECT_EQ(s.working.lowInputs[3].phase, 1);
                    }},
        CommandCase{"MixDigital", v1(13, {2, 1, 0, 25}),
                    [](const auto& s) { EXPECT_EQ(s.working.digitRoute[1][0], 25); }},
        CommandCase{"MixMask", v1(248, {5, 255, 1, 2, 3, 4}),
                    [](const auto& s) { EXPECT_EQ(s.working.mixSources, (std::array<int, 6>{5, 255, 1, 2, 3, 4})); }},
        CommandCase{"Mute", {0xEE, 0x03, 0x02, 0x02, 0x01, 0x03}, [](const auto& s) { EXPECT_EQ(s.mutes[2], 1); }},
        CommandCase{"Source", {0xEE, 0x05, 0x01, 0x02, 0x02}, [](const auto& s) { EXPECT_EQ(s.source, 2); }},
        CommandCase{"MasterVolume", v1(7, {0xF6}), [](const auto& s) { EXPECT_EQ(s.working.masterVolume, -10); }},
        CommandCase{"Noise", v1(14, {0x2B, 0xBA, 5, 0xC4, 12, 0xB0, 20}),
                    [](const auto& s) {
                        // 0x2B has bits 0, 1, 3 and 5 set. Bits 0 to 2 switch noises 0 and 1 on,
                        // and bits 3 to 5 put noises 0 and 2 in standby. A signed level and a
                        // second value follow for each noise: 0xBA is -70, 0xC4 is -60 and 0xB0 is
                        // -80.
                        const auto& n = s.working.noises;
                        EXPECT_EQ(n[0], (NoiseModel{1, -70, 5, true}));
                        EXPECT_EQ(n[1], (NoiseModel{1, -60, 12, false}));
                        EXPECT_EQ(n[2], (NoiseModel{0, -80, 20, true}));
                    }},
        CommandCase{"FrequencyMix", v1(242, {1, 40, 0xFF}),
                    [](const auto& s) { EXPECT_EQ(s.working.frequencyMix, (std::array<int, 3>{1, 40, -1})); }},
        CommandCase{"RenameInput", v1(244, {0, 4, 'D', 'o', 'o', 'r', ' ', 'L', 0, 0, 0, 0}),
                    [](const auto& s) { EXPECT_EQ(s.inputNames[4], "Door L"); }},
        CommandCase{"RenameOutputTenBytes", v1(244, {1, 0, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}),
                    [](const auto& s) { EXPECT_EQ(s.outputNames[0], "0123456789"); }},
        CommandCase{"RenameChinese",
                    v1(244, {1, 15, 0xE4, 0xBD, 0x8E, 0xE9, 0x9F, 0xB3, 0xE7, 0x82, 0xAE, 0}),
                    [](const auto& s) { EXPECT_EQ(s.outputNames[15], "低音炮"); }},
        CommandCase{"BluetoothSlave", v1(245, {1}), [](const auto& s) { EXPECT_TRUE(s.bluetoothSlave); }},
        CommandCase{"Reserve2", v1(251, {1}),
                    [](const auto& s) { EXPECT_EQ(s.reserveFlags, (std::array<bool, 3>{false, true, false})); }},
        CommandCase{"WholeChannelGain", v1(64 + 6, gainPayload()),
                    [](const auto& s) {
                        // Code 64 + 6 addresses output 6. The command replaces gains and valid
                        // flags together, so band 1, absent from the mask, is inactive.
                        const auto& bands = s.working.equalizers[6];
                        EXPECT_EQ(bands[0].gain, 300);
                        EXPECT_EQ(bands[35].gain, -600);
                        EXPECT_EQ(bands[0].valid, 1);
                        EXPECT_EQ(bands[35].valid, 1);
                        EXPECT_EQ(bands[1].valid, 0);
                        EXPECT_EQ(bands[17].frequency, 715) << "gains only";
                    }},
        CommandCase{"WholeChannelFrequency", v1(128 + 2, channelPayload(1000, true, {0, 0, 0, 0, 0x03})),
                    [](const auto& s) {
                        // The mask's last byte 0x03 activates bands 0 and 1 only, although all 36
                        // frequencies are written.
                        const auto& bands = s.working.equalizers[2];
                        EXPECT_EQ(bands[20].frequency, 1000);
                        EXPECT_EQ(bands[1].valid, 1);
                        EXPECT_EQ(bands[2].valid, 0);
                    }},
        CommandCase{"WholeChannelQ", v1(112 + 15, channelPayload(20, false, {0, 0, 0, 0, 0})),
                    [](const auto& s) { EXPECT_EQ(s.working.equalizers[15][29].qValue, 20); }},
        CommandCase{"SingleBandGain", v1(224, {4, 10, 0x04, 0xB0}),
                    [](const auto& s) {
                        // 0x04B0 is 1200. A single-band gain has no mask, so the nonzero gain
                        // itself makes the band active.
                        EXPECT_EQ(s.working.equalizers[4][10].gain, 1200);
                        EXPECT_EQ(s.working.equalizers[4][10].valid, 1);
                    }},
        CommandCase{"SingleBandNegativeGain", v1(224, {4, 10, 0xFF, 0xFF}),
                    [](const auto& s) { EXPECT_EQ(s.working.equalizers[4][10].gain, -1); }},
        CommandCase{"SingleBandFrequency", v1(226, {4, 10, 0x4E, 0x20}),
                    [](const auto& s) { EXPECT_EQ(s.working.equalizers[4][10].frequency, 20000); }},
        CommandCase{"SingleBandQ", v1(225, {4, 10, 43}),
                    [](const auto& s) { EXPECT_EQ(s.working.equalizers[4][10].qValue, 43); }},
        CommandCase{"Save", {0xEE, 0xF3, 0x01, 0x03, 0x03},
                    [](const auto& s) {
                        // Saving copies the working mode into slot 3 and sets that slot's bit,
                        // giving a mask of 8.
                        EXPECT_EQ(s.modes[3], s.working);
                        EXPECT_EQ(s.savedModes, 1 << 3);
                    }}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    Bytes frame;
};

class ImpossibleCommand : public DeviceFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ImpossibleCommand, IsRejectedWithALineAndChangesNothing)
{
    make();
    connectAccepted();
    // A copy taken after the handshake, so that changes made by the greeting don't count as
    // changes made by the command.
    const VirtualDspState before = dsp->state();
    write(GetParam().frame);
    // No settle() is needed, since the refusal must already be visible when write() returns.
    EXPECT_EQ(dsp->state(), before);
    EXPECT_TRUE(console.contains("rejected"));
}

// Checksums and lengths are right, so these frames pass the assembler and must be refused by the
// command itself. Most indexes are one past the end: channel 16 of 0 to 15, band 36 of 0 to 35,
// mode 6 of 0 to 5. In the last name 0xE4 opens a three-byte UTF-8 character, but 'x' can't be its
// third byte.
INSTANTIATE_TEST_SUITE_P(
    Indexes, ImpossibleCommand,
    ::testing::Values(BadCase{"MixDigitalInputEight", v1(13, {2, 8, 0, 50})},
                      BadCase{"MixKindFour", v1(13, {4, 0, 0, 50})}, BadCase{"MixOutput16", v1(13, {0, 0, 16, 50})},
                      BadCase{"MuteChannel16", v1(3, {16, 1})}, BadCase{"SaveMode6", v1(243, {6})},
                      BadCase{"EffectMode9", v1(1, {9})}, BadCase{"GainBand36", v1(224, {0, 36, 0, 100})},
                      BadCase{"CrossOverChannel16", v1(81, {16, 0, 80, 0xE8, 0x4E, 0x20, 0})},
                      BadCase{"RenameIndex16", v1(244, {0, 16, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0})},
                      BadCase{"RenameNotUtf8", v1(244, {0, 1, 0xE4, 0xBD, 'x', 0, 0, 0, 0, 0, 0, 0})}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

using Commands = DeviceFixture;

TEST_F(Commands, SingleBandGainRespectsTheChannelsBandLimitAndZeroClearsValid)
{
    VirtualDspSettings settings;
    // The limit is found by output / 2, so output 3 uses entry 1.
    settings.pairBandLimits[1] = 2; // outputs 2 and 3
    make(settings);
    connectAccepted();
    write(v1(224, {3, 0, 0x00, 0x64}));
    write(v1(224, {3, 1, 0x00, 0x64}));
    write(v1(224, {3, 2, 0x00, 0x64}));
    // Refers to the device's live state, so the later checks see the effect of later writes.
    const auto& bands = dsp->state().working.equalizers[3];
    EXPECT_EQ(bands[0].valid, 1);
    EXPECT_EQ(bands[1].valid, 1);
    EXPECT_EQ(bands[2].valid, 0) << "no room left on the channel";
    // Over the limit only the valid flag is withheld. The gain is still stored.
    EXPECT_EQ(bands[2].gain, 100);

    // Zero gain deactivates band 0 and frees one of the two places. Band 2 takes it with its next
    // gain write.
    write(v1(224, {3, 0, 0, 0}));
    EXPECT_EQ(bands[0].valid, 0);
    write(v1(224, {3, 2, 0x00, 0x65}));
    EXPECT_EQ(bands[2].valid, 1);
}

TEST_F(Commands, SwitchingModeKeepsTheEditsOfTheModeLeft)
{
    VirtualDspState state;
    state.modes[2].masterVolume = -20;
    make({}, state);
    connectAccepted();
    // 0xFB is -5 as a signed byte. It changes the working mode, and no save command follows.
    write(v1(7, {0xFB})); // master volume -5 in mode 0
    write(v1(1, {2}));
    EXPECT_EQ(dsp->state().activeIndex, 2);
    EXPECT_EQ(dsp->state().working.masterVolume, -20);
    // Leaving mode 0 wrote the working values back to its slot before mode 2 was loaded. In the
    // opposite order the edit would be lost.
    EXPECT_EQ(dsp->state().modes[0].masterVolume, -5);
    write(v1(1, {0}));
    EXPECT_EQ(dsp->state().working.masterVolume, -5);
}

TEST_F(Commands, FactoryResetRestoresDefaultsAndSendsANewDownload)
{
    // Each field starts away from its default, so the checks below can tell a reset from a value
    // that was never changed. Mode 3 is active, so the return to mode 0 shows as well.
    VirtualDspState state;
    state.modes[3].delays[0] = 500;
    state.working.volumes[1] = -500;
    state.activeIndex = 3;
    state.source = 4;
    state.mutes[0] = 1;
    state.outputNames[2] = "Tweeter";
    make({}, state);
    connectAccepted();
    write(v1(15, {0}));
    settle();
    const auto& now = dsp->state();
    EXPECT_EQ(now.modes[3], ModeModel());
    EXPECT_EQ(now.working, ModeModel());
    EXPECT_EQ(now.activeIndex, 0);
    EXPECT_EQ(now.source, 0);
    EXPECT_EQ(now.mutes[0], 0);
    // Names are not part of the reset.
    EXPECT_EQ(now.outputNames[2], "Tweeter");
    const auto sent = frames();
    // connectAccepted() discarded the welcome, so the single frame here is the new download.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].version, 2);
    EXPECT_EQ(sent[0].code, 0);
    // The last payload byte is the active mode index, which shows that the download was built
    // after the reset.
    EXPECT_EQ(sent[0].payload.back(), 0);
    // One download belongs to the welcome and one to the reset. clearOutput() empties the
    // fixture's lists but not the device's counter.
    EXPECT_EQ(dsp->downloadsSent(), 2);
}

TEST_F(Commands, SeenCommandsAreRecordedInOrder)
{
    make();
    connectAccepted();
    write(v1(5, {1}));
    write(v1(16 + 2, {0}));
    // The greeting counts as a command and comes first as 247. The volume command is logged with
    // its channel included, 16 + 2 = 18.
    EXPECT_EQ(dsp->commandsSeen(), (std::vector<int>{247, 5, 18}));
}

} // namespace
} // namespace korvell
