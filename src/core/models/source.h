#pragma once

#include "core/util/state_notifier.h"

namespace korvell {

// State notifier: the selected input source (device-wide).
class Source : public StateNotifier<Source> {
    friend class StateNotifier<Source>;

public:
    // True when the device offers source s (bit s of the input-source mask);
    // false for a source outside the 16-bit mask.
    bool enabled(int source) const;

    // Selects source (a byte on the wire; others are refused with a console
    // line), sends it at once and notifies.
    static void set(int source);

private:
    Source() = default;
};

} // namespace korvell
