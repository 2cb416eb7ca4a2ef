#pragma once

#include "core/models/keyed_debouncer.h"
#include "core/util/state_notifier.h"

#include <vector>

namespace korvell {

// State notifier: EQ bands of every output in the working mode. Readers are
// instance operations, editors class-level. A stray channel (outside 0..15)
// or band (outside 0..35) is refused with a console line; readers then give
// the values of a default band.
class Equalizer : public StateNotifier<Equalizer> {
    friend class StateNotifier<Equalizer>;

public:
    // eqBandCount of the layout without bands 1, 8, 15, 29 and 30.
    static constexpr int kBandCountOf31BandLayout = 31;

    double gain(int channel, int band) const;      // dB
    int frequency(int channel, int band) const;    // Hz
    double qValue(int channel, int band) const;    // Q
    // The same for the output the EQ page edits (Selection::output()).
    static double currentGain(int band);
    static int currentFrequency(int band);
    static double currentQValue(int band);

    // False for the bands missing from the 31-band layout (1, 8, 15, 29, 30)
    // while the device uses it, and for a band that does not exist.
    bool enabled(int band) const;
    static bool isEnabled(int band) { return instance().enabled(band); }

    // Editors. channels lists outputs (the current one, or both of a linked
    // pair). Each stores into the working mode at once, notifies once after all
    // channels, and sends through a 100 ms timer per (channel, band) and
    // parameter; the timer sends the whole channel to devices of protocol
    // version 1 and the single band to every other, built from the store when
    // it fires. With send false the value is only stored.
    //
    // gain in dB, stored x100 rounded halves away from zero; also keeps the
    // band's valid flag within the channel's eqValidNumbers.
    static void setGain(const std::vector<int>& channels, int band, double gain, bool send = true);
    // frequency in Hz, stored as given.
    static void setFrequency(const std::vector<int>& channels, int band, int frequency, bool send = true);
    // q stored x10 rounded halves away from zero.
    static void setQValue(const std::vector<int>& channels, int band, double q);
    // setGain then setFrequency (same console lines, history and timers) with
    // one notification: a curve drag moves both on every movement.
    static void setGainAndFrequency(const std::vector<int>& channels, int band, double gain, int frequency,
                                    bool send = true);

    // During a notification: the one band that changed (on the listed
    // channels), or -1 when any band of any channel may have changed.
    int changedBand() const { return _changedBand; }

    // While linked (or forced linked), copies every band of the current channel
    // onto its pair partner (0/1, 2/3 …) and sends at once, as whole-channel
    // messages for the partner, only what changed: gains, then frequencies,
    // then Q values.
    static void linkedSend();

    // RESET: every band of channels gets gain 0 and leaves the band mask;
    // frequencies and Qs stay. Each channel's gains go out at once as one
    // whole-channel command; notifies once.
    static void resetGains(const std::vector<int>& channels);

private:
    Equalizer() = default;

    static void _updateValid(int channel, int band, int gain);
    static void _storeGain(const std::vector<int>& channels, int band, int stored, bool send);
    static void _storeFrequency(const std::vector<int>& channels, int band, int frequency, bool send);
    // Notifies that only band changed.
    static void _notifyBand(int band);

    int _changedBand = -1;

    static inline KeyedDebouncer _gainTimers;
    static inline KeyedDebouncer _frequencyTimers;
    static inline KeyedDebouncer _qTimers;
};

} // namespace korvell
