#pragma once

#include "core/store/parameter_id.h"

namespace korvell {

// Sets one addressed value through the editor operation a user's edit of it
// would use, so the store, the notifiers and the commands to the DSP (with
// their debounce) behave exactly as for that edit. Values in store units.
// Fields no editor changes alone (a band's valid flag, the active mode,
// identity) are ignored.
class ParameterEditor {
public:
    ParameterEditor() = delete;

    static void apply(const ParameterId& id, const ParameterValue& value);
};

} // namespace korvell
