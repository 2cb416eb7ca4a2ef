#pragma once

#include "core/util/state_notifier.h"

namespace korvell {

// State notifier: mutes and solos of the outputs (device-wide, not per mode).
// The DSP knows only mutes; solo is kept here and sent as mutes.
class Mute : public StateNotifier<Mute> {
    friend class StateNotifier<Mute>;

public:
    bool get(int output) const;
    bool getSolo(int output) const;

    // Stores the mute, sends it at once and notifies.
    static void set(int output, bool muted);
    // Solo on: every other unmuted output is muted (one command each), all
    // solo flags are cleared and output is unmuted (its command always goes
    // out). The mutes from before are remembered when no solo was on yet (a
    // solo moved from one output to another keeps the first ones).
    // Solo off clears the output's flag and puts the remembered mutes back,
    // sending a command only for each output whose mute changes. Either way it
    // is one step of the edit history, with every mute it changed.
    static void setSolo(int output, bool solo);
    // Clears every solo flag and unmutes every muted output (one command each).
    static void allPlay();
    // Only the console's solo flag of output, nothing sent: the DSP knows solo
    // as the mutes, which are put back on their own (undo of a solo).
    static void restoreSolo(int output, bool solo);

private:
    Mute() = default;

    static void _send(int output, int muted);
};

} // namespace korvell
