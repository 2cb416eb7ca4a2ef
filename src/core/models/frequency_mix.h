#pragma once

#include "core/store/parameter_id.h"
#include "core/util/state_notifier.h"

#include <vector>

namespace korvell {

// State notifier: front/rear frequency mixing (devices of protocol version 1).
class FrequencyMix : public StateNotifier<FrequencyMix> {
    friend class StateNotifier<FrequencyMix>;

public:
    bool isOn() const;
    double front() const;
    double rear() const;

    // Each editor stores, sends at once (no debounce) and notifies.
    static void turn(bool on);
    // The routing fragments' switch: also sets front and rear to 255.
    static void newTurn(bool on);
    // v truncated toward zero.
    static void setFront(double v);
    static void setRear(double v);
    // Sends the stored values, without notifying.
    static void send();

private:
    FrequencyMix() = default;

    static void _store(int index, int value);
    // The three values; the switches may change all of them.
    static std::vector<ParameterId> _fields();
};

} // namespace korvell
