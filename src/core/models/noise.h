#pragma once

#include "core/models/keyed_debouncer.h"
#include "core/store/noise_model.h"
#include "core/util/state_notifier.h"

namespace korvell {

// State notifier: the three noise gates with their standby switches. A noise
// index beyond the last gate means the last gate (limitIndex); a negative
// index is refused with a console line (readers then give gate 0's defaults).
class Noise : public StateNotifier<Noise> {
    friend class StateNotifier<Noise>;

public:
    int isOn(int noise) const; // 0/1
    bool standby(int noise) const;
    double value(int noise) const; // gate threshold, dB
    double time(int noise) const;  // gate time, seconds

    // noise when it is below the number of gates (3), else 2; a negative index
    // gives 0 so the result always names a gate.
    static int limitIndex(int noise);

    // Editors of the limited gate. Switches are sent at once; threshold and
    // time (truncated toward zero) notify, then send through a 100 ms timer
    // per gate.
    static void setOn(int noise, bool on);
    static void setStandby(int noise, bool on);
    static void setValue(int noise, double value);
    static void setTime(int noise, double time);

private:
    Noise() = default;

    // The gate an editor may change, or null (with a console line) for a
    // negative index.
    static NoiseModel* _gate(int noise);

    static inline KeyedDebouncer _valueTimers;
    static inline KeyedDebouncer _timeTimers;
};

} // namespace korvell
