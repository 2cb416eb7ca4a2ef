#pragma once

#include "core/util/bytes.h"
#include "core/util/file_read_result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvell {

// Reads the files users pick (presets, measurements, targets, filter lists,
// calibrations) whole, without ever letting a wrong pick hang or exhaust the
// program: only regular files (or links to one) are read, a device, a pipe or
// a folder is refused without reading, opening never waits (a FIFO with no
// writer is refused at once), and no more than the format's cap plus one byte
// is ever read, even from a file that grows meanwhile.
class BoundedFileReader {
  public:
    // What the file should be: its name for messages, with its article, as in
    // "far too large to be a measurement"; and the most bytes it may hold.
    struct Format {
        std::string_view name;
        std::uintmax_t maxSize;
    };

    BoundedFileReader() = delete;

    // The whole file at path into content (left untouched on failure).
    static FileReadResult read(const std::filesystem::path& path, const Format& format, std::string& content);
    static FileReadResult read(const std::filesystem::path& path, const Format& format, Bytes& content);

    // path as UTF-8, as messages show it.
    static std::string utf8(const std::filesystem::path& path);
};

} // namespace korvell
