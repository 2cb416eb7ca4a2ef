#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: the selected input source.
class Source : public StateNotifier<Source> {
    friend class StateNotifier<Source>;

private:
    Source() = default;
};

} // namespace korvell
