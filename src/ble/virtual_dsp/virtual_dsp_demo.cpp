/*
 * Builds a fixed identity and a matching parameter state for the demo device. Each output gets a
 * role from its pair number, and the role picks the crossover, level, delay and equalizer bands
 * that are written over a default mode. Two such modes, differing in subwoofer and master level,
 * fill the first memories, and the first also becomes the working set. Output volumes and band
 * gains are in hundredths of a decibel, so -450 is -4.5 dB.
 */
#include "ble/virtual_dsp/virtual_dsp_demo.h"

namespace korvell {

namespace {

// Outputs of the demo car: tweeters, mid-ranges, woofers (left/right pairs), a
// rear pair and two subwoofers on the last pair.
enum Role { Tweeter, Mid, Woofer, Rear, Unused, Sub };

// Outputs 0 and 1 form pair 0, and 14 and 15 form pair 7. Pairs 4 to 6, outputs 8 to 13, have no
// role and get no tuning by role.
Role roleOf(int output)
{
    switch (output / 2) {
    case 0:
        return Tweeter;
    case 1:
        return Mid;
    case 2:
        return Woofer;
    case 3:
        return Rear;
    case 7:
        return Sub;
    default:
        return Unused;
    }
}

void setBand(ModeModel& mode, int output, int band, int gain, int qValue)
{
    auto& eq = mode.equalizers[output][band];
    eq.gain = gain;
    eq.qValue = qValue;
    eq.valid = gain != 0 ? 1 : 0;
}

ModeModel tuned(int subGain)
{
    ModeModel mode;
    for (int output = 0; output < kOutputCount; ++output) {
        const bool right = output % 2 == 1;
        auto& filter = mode.crossOvers[output];
        switch (roleOf(output)) {
        case Tweeter:
            // Neighbouring ways share a corner: the woofers hand over to the mid-ranges at 315 and
            // those to the tweeters at 3500. Moving one side alone would leave a gap or an
            // overlap.
            filter = {3500, -24, 20000, 0};
            mode.volumes[output] = -450;
            mode.delays[output] = right ? 0 : 85;
            setBand(mode, output, 27, 250, 20);
            setBand(mode, output, 32, -325, 40);
            break;
        case Mid:
            filter = {315, -24, 3500, -24};
            mode.volumes[output] = -200;
            mode.delays[output] = right ? 10 : 70;
            setBand(mode, output, 14, -350, 30);
            setBand(mode, output, 19, 150, 14);
            setBand(mode, output, 23, -500, 60);
            break;
        case Woofer:
            filter = {50, -12, 315, -24};
            mode.delays[output] = right ? 20 : 55;
            setBand(mode, output, 8, -600, 40);
            setBand(mode, output, 11, 200, 10);
            break;
        case Rear:
            filter = {80, -12, 12500, -6};
            mode.volumes[output] = -900;
            setBand(mode, output, 20, -250, 20);
            break;
        case Sub:
            filter = {25, -24, 80, -24};
            // The one value that varies between calls: 200 gives +2 dB and 650 gives +6.5 dB.
            mode.volumes[output] = subGain;
            mode.delays[output] = 120;
            setBand(mode, output, 3, 450, 25);
            setBand(mode, output, 6, -300, 50);
            break;
        case Unused:
            break;
        }
    }
    mode.phases[3] = 1;
    mode.phases[15] = 1;
    mode.masterVolume = -8;
    mode.noises[0] = NoiseModel{1, -72, 6, true};
    mode.highRoute[0][14] = 60; // the head unit's left front also feeds the subwoofers
    mode.highRoute[1][15] = 60;
    mode.mixSources = {0, 1, 255, 255, 255, 255};
    return mode;
}

} // namespace

VirtualDspSettings VirtualDspDemo::settings()
{
    VirtualDspSettings settings;
    settings.protocolVersion = 2;
    settings.model = "KV-DSP16";
    settings.firmware = "V2.4.1";
    settings.activatedAt = LocalDateTime{2024, 11, 8, 14, 30, 0};
    settings.reserveButtonNames = {"Sub Boost", "Night Mode", ""};
    settings.routingEnabled = true;
    settings.masks = {0x0FFF, 0xFFFF, 0x000F, 0x0003, 0x003F, 0x00E7, 0xFFFF, 0xFFFF};
    settings.pairBandLimits = {24, 24, 24, 24, 24, 24, 24, 24};
    // The scan list shows a live signal strength, as with a radio.
    settings.advertisingInterval = std::chrono::milliseconds(1000);
    return settings;
}

VirtualDspState VirtualDspDemo::state()
{
    VirtualDspState state;
    state.modes[0] = tuned(200);
    state.modes[1] = tuned(650);
    state.modes[1].masterVolume = -4;
    state.modes[2] = ModeModel();
    state.modes[2].masterVolume = -12;
    for (auto& mode : state.modes) {
        // High-level inputs 13..16 are not fitted on this model.
        for (int input = 12; input < kHighInputCount; ++input) {
            // Indexes start at 0, so index 12 is input 13. The input's whole route row is cleared;
            // the subwoofer feeds sit in rows 0 and 1 and survive.
            mode.highInputs[input].disabled = 1;
            mode.highRoute[input].fill(0);
        }
    }
    // Bits 0 to 2 mark the three memories filled above; the others are not marked as stored.
    state.savedModes = 0b000111;
    state.activeIndex = 0;
    // Copied after the loop so the working set carries the disabled inputs too; copied earlier, it
    // would differ from the active memory.
    state.working = state.modes[0];
    state.source = 0;
    state.outputNames = {"Tweeter L", "Tweeter R", "Mid L", "Mid R", "Woofer L", "Woofer R", "Rear L", "Rear R",
                         "",          "",          "",      "",      "",         "",         "Sub 1",  "Sub 2"};
    state.inputNames[0] = "Head FL";
    state.inputNames[1] = "Head FR";
    state.reserveFlags = {false, true, false};
    return state;
}

} // namespace korvell
