#pragma once

#include <string>
#include <utility>

namespace korvell {

// Outcome of reading a whole file: ok, or why not. `error` says it in English
// words fit for the console and the command line ("cannot read "x.txt": it is
// not a regular file"); `problem`, `path` and `systemError` say the same as
// data, so that a screen can say it in its own language.
struct FileReadResult {
    enum class Problem {
        None,
        IsFolder,   // path names a folder
        NotAFile,   // a device, a pipe, a socket: anything but a regular file
        TooLarge,   // longer than the format's cap (error names the format)
        CannotOpen, // the system refused to open path (systemError)
        CannotRead, // reading failed part way (systemError)
    };

    bool ok = true;
    std::string error;
    Problem problem = Problem::None;
    std::string path;    // UTF-8
    int systemError = 0; // the errno value behind CannotOpen/CannotRead, 0 when none is known

    static FileReadResult success() { return {}; }
    static FileReadResult failure(Problem problem, std::string reason, std::string path, int systemError = 0)
    {
        return {false, std::move(reason), problem, std::move(path), systemError};
    }

    explicit operator bool() const { return ok; }
};

} // namespace korvell
