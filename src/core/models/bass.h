#pragma once

#include "core/util/state_notifier.h"

namespace korvell {

// State notifier: no state of its own; only notified after bulk changes.
class Bass : public StateNotifier<Bass> {
    friend class StateNotifier<Bass>;

private:
    Bass() = default;
};

} // namespace korvell
