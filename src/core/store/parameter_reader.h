#pragma once

#include "core/store/mode_model.h"
#include "core/store/parameter_id.h"

namespace korvell {

// Reads one addressed value: mode fields from a given set (the working set of
// the store by default), device-wide values from the store. An address that
// names nothing (a stray output or band) reads as 0, so a caller comparing
// before and after sees no change.
class ParameterReader {
public:
    ParameterReader() = delete;

    static ParameterValue read(const ParameterId& id);
    static ParameterValue read(const ParameterId& id, const ModeModel& mode);
};

} // namespace korvell
