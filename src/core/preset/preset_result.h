#pragma once

#include <string>
#include <utility>

namespace korvell {

// Outcome of a preset operation: ok, or the reason it failed, in words fit for
// the user. Failures are data, never exceptions.
struct PresetResult {
    bool ok = true;
    std::string error;

    static PresetResult success() { return {}; }
    static PresetResult failure(std::string reason) { return {false, std::move(reason)}; }

    explicit operator bool() const { return ok; }
};

} // namespace korvell
