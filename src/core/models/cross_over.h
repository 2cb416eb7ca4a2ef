#pragma once

#include "core/models/keyed_debouncer.h"
#include "core/store/cross_over_model.h"
#include "core/store/parameter_id.h"
#include "core/util/state_notifier.h"

#include <vector>

namespace korvell {

// State notifier: high-pass and low-pass filters of every output in the
// working mode. A stray channel is refused with a console line; readers then
// give the values of a default filter.
class CrossOver : public StateNotifier<CrossOver> {
    friend class StateNotifier<CrossOver>;

public:
    int highFrequency(int channel) const; // Hz
    int highSlope(int channel) const;     // dB/oct, 0 = off
    int lowFrequency(int channel) const;
    int lowSlope(int channel) const;

    static int getHighFrequency(int channel) { return instance().highFrequency(channel); }
    static int getLowFrequency(int channel) { return instance().lowFrequency(channel); }
    // Filter order of the slope as the response curve uses it: 0 … 8 (-48
    // dB/oct is order 8); -1 for a slope off the list.
    static int getHighOrder(int channel);
    static int getLowOrder(int channel);

    // Editors. Each stores the value as given into every listed output, sends
    // the output's whole crossover through a 100 ms timer per output and
    // parameter, and notifies once after all outputs. Limits (20 … 20000 Hz,
    // the slope list) are the page's business.
    static void setHighFrequency(const std::vector<int>& channels, int value);
    static void setHighSlope(const std::vector<int>& channels, int value);
    static void setLowFrequency(const std::vector<int>& channels, int value);
    static void setLowSlope(const std::vector<int>& channels, int value);

private:
    CrossOver() = default;

    using Field = int CrossOverModel::*;
    static void _set(const std::vector<int>& channels, int value, Field field, KeyedDebouncer& timers,
                     Parameter parameter);

    static inline KeyedDebouncer _highFrequencyTimers;
    static inline KeyedDebouncer _highSlopeTimers;
    static inline KeyedDebouncer _lowFrequencyTimers;
    static inline KeyedDebouncer _lowSlopeTimers;
};

} // namespace korvell
