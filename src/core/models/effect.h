#pragma once

#include "core/util/state_notifier.h"

namespace korvell {

// State notifier: the active sound mode. A mode index outside 0 … 5 is
// refused with a console line.
class Effect : public StateNotifier<Effect> {
    friend class StateNotifier<Effect>;

public:
    // The user picks a mode (also the active one): the edits of the mode being
    // left are stored into its slot, the chosen mode becomes the working set,
    // every screen rebuilds (Device::refresh), "kite-topic-data-updated" 0 is
    // published and the mode is sent to the DSP.
    static void set(int index);
    // WRITE: the working set is stored into slot index, which is marked as
    // saved; notifies. Sends nothing (the caller sends the save command).
    static void saveTo(int index);

private:
    Effect() = default;
};

} // namespace korvell
