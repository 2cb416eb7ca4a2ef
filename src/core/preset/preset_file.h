#pragma once

#include "core/preset/preset_result.h"
#include "core/util/bytes.h"

#include <cstdint>
#include <filesystem>

namespace korvell {

// Whole-file reading and the safe replacement of preset files.
class PresetFile {
  public:
    PresetFile() = delete;

    // Files above this size are refused: a preset is about 22 kB.
    static constexpr std::uintmax_t kMaxSize = 1024 * 1024;

    // Reads the whole file into bytes through BoundedFileReader: only regular
    // files (or links to one), never blocking, never more than maxSize + 1
    // bytes; a longer file is refused as "far too large to be a preset".
    static PresetResult read(const std::filesystem::path& path, Bytes& bytes, std::uintmax_t maxSize = kMaxSize);

    // Writes bytes to a temporary file in the target's folder, flushes it to
    // disk and renames it over the target (then flushes the folder), so that a
    // failed write or a crash leaves any previous file as it was. A replaced
    // file keeps its permission bits; when path is a symbolic link the file it
    // points to is replaced and the link stays. Only a regular file (or a new
    // name) is replaced: a device, a FIFO, a socket or a folder is refused with
    // CannotWrite, as renaming over it would destroy it. The owner is kept where
    // the system allows; when the file had other hard links (which keep the old
    // content) the result's notice says so. The temporary file is removed on
    // failure, and temporaries of earlier saves of path that were killed half
    // way ("NAME.1a2b3c.tmp", a minute old or more, ours) on the next save.
    static PresetResult replace(const std::filesystem::path& path, const Bytes& bytes);
};

} // namespace korvell
