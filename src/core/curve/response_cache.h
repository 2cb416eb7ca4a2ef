#pragma once

#include "core/filters/complex_vector.h"

#include <vector>

namespace korvell {

enum class PassFilterKind { High, Low };

// One point of the drawn response: frequency in Hz, gain in dB.
struct FreqGain {
    double frequency = 0.0;
    double gain = 0.0;

    bool operator==(const FreqGain&) const = default;
};

// The response of the output the EQ page edits (Selection::output()) in the
// active mode on a fixed grid of 1024 frequencies from 20 Hz to 20 kHz, kept
// per filter so that an edit recomputes only the filter it changed: slots
// 0…35 hold the EQ bands, slot 36 the high-pass and slot 37 the low-pass.
// Process-wide, made on first use, used on the UI thread only. From its first
// use it follows the store by itself: it hears Equalizer, CrossOver and
// Selection ahead of the screens and "kite-topic-data-updated", and recomputes
// the slots whose stored values changed (only the notified band during a drag),
// so edits, undo and redo, filter lists, fits, imports and downloads are drawn
// without a call from a screen.
class ResponseCache {
  public:
    static constexpr int kPointCount = 1024;
    static constexpr int kBandSlotCount = 36;
    static constexpr int kHighPassSlot = 36;
    static constexpr int kLowPassSlot = 37;
    static constexpr int kSlotCount = 38;

    ResponseCache() = delete;

    // Angular frequencies of the grid in radians per sample at 176.4 kHz.
    static const ComplexVector& angularFrequencies();
    // The same grid in Hz (real parts; element 0 is 20 Hz, element 1023 20 kHz).
    static const ComplexVector& frequencies();
    // The 38 per-filter responses on the grid.
    static const std::vector<ComplexVector>& filters();
    // The overall response, element i at frequencies()[i]; the painter reads it
    // in place (the vector never moves), and after a notification it already
    // holds the new response.
    static const std::vector<FreqGain>& freqGainPairs();

    // Recomputes band's slot as a peaking filter with these values (not the
    // store's) and then the overall response; the store's next notification of
    // that slot puts its own values back.
    static void changePeakFilter(int band, int frequency, double gain, double q);
    // The same for the high-pass or low-pass slot (order from slopeOrder; 0 or
    // -1 is flat).
    static void changePassFilter(PassFilterKind kind, int order, int frequency);
    // The overall response: the dB value of the product of all 38 slots.
    static void updateResponse();
    // The same after only slot changed. The product of the other slots is kept
    // from the first call for a slot until another slot changes, so repeated
    // changes of one slot (a drag) multiply two rows instead of 38.
    static void updateResponseOf(int slot);
    // Recomputes every slot from the store now, for a store written without a
    // notification (tools, tests).
    static void initFilters();

    // The response in dB on the grid of any output of the active mode, from
    // the store, leaving the cache as it is (the curves of other outputs).
    static std::vector<double> responseOf(int output);

    // Every slot flat and every pair at 0 dB again, read from the store at the
    // next read or notification (tests).
    static void reset();
};

} // namespace korvell
