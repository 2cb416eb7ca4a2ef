#pragma once

#include "core/preset/preset_result.h"

#include <QString>

namespace korvell {

// A failed preset operation in the interface's language. The words come from
// the failure's data (problem, file, errno value), never from the system's own
// messages, which follow the system's language rather than the console's.
class PresetErrorText {
public:
    PresetErrorText() = delete;

    // What went wrong, for a toast; empty for a success.
    static QString describe(const PresetResult& result);
    // An errno value in the interface's language: a known reason, or
    // "system error N"; empty for 0.
    static QString systemReason(int error);
};

} // namespace korvell
