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

    // Reads the whole file into bytes. Only regular files (or links to one) are
    // read: a device, a pipe or a folder is refused without reading, so that
    // neither /dev/zero nor a FIFO can exhaust memory or block. Never reads more
    // than maxSize + 1 bytes; a longer file is refused.
    static PresetResult read(const std::filesystem::path& path, Bytes& bytes, std::uintmax_t maxSize = kMaxSize);

    // Writes bytes to a temporary file in the target's folder, flushes it to
    // disk and renames it over the target (then flushes the folder), so that a
    // failed write or a crash leaves any previous file as it was. A replaced
    // file keeps its permission bits; when path is a symbolic link the file it
    // points to is replaced and the link stays. The temporary file is removed
    // on failure.
    static PresetResult replace(const std::filesystem::path& path, const Bytes& bytes);
};

} // namespace korvell
