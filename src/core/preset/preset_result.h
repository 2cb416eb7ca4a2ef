#pragma once

#include <string>
#include <utility>

namespace korvell {

// Outcome of a preset operation: ok, or the reason it failed. `error` says it in
// English words fit for the console and the command line; `problem`, `path` and
// `systemError` say the same as data, so the interface can say it in its own
// language. Failures are data, never exceptions.
struct PresetResult {
    enum class Problem {
        None,
        IsFolder,          // path names a folder
        NotAFile,          // path names a device, a pipe or anything else that is not a regular file
        TooLarge,          // far larger than any preset
        CannotOpen,        // the system refused to open path (systemError)
        CannotRead,        // reading path failed (systemError)
        CannotWrite,       // writing or replacing path failed (systemError)
        NotAPreset,        // too short, or does not start with "TUNER"
        UnsupportedVersion, // a preset version this console cannot read
        CutShort,          // the file ends before its layout does
        Damaged,           // a field holds what no preset holds (names, mode numbers, version)
        OutOfRange,        // a value outside what the screens allow (error names the first)
    };

    bool ok = true;
    std::string error;
    Problem problem = Problem::None;
    std::string path;     // UTF-8, the file concerned when it is known
    int systemError = 0;  // the errno value behind CannotOpen/Read/Write, 0 when none is known
    // On success, what the user should still know (a replaced file's other hard
    // links keep the previous content); empty when nothing.
    std::string notice;

    static PresetResult success() { return {}; }
    static PresetResult failure(Problem problem, std::string reason, std::string path = {}, int systemError = 0)
    {
        return {false, std::move(reason), problem, std::move(path), systemError, {}};
    }

    explicit operator bool() const { return ok; }
};

} // namespace korvell
