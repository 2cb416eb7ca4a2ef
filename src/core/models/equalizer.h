#pragma once

#include "core/models/keyed_debouncer.h"
#include "core/models/state_notifier.h"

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
    // The same for the output shown on the EQ page (currentChannel).
    static double currentGain(int band);
    static int currentFrequency(int band);
    static double currentQValue(int band);

    // False for the bands missing from the 31-band layout (1, 8, 15, 29, 30)
    // while the device uses it, and for a band that does not exist.
    bool enabled(int band) const;
    static bool isEnabled(int band) { return instance().enabled(band); }

private:
    Equalizer() = default;
};

} // namespace korvell
