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

    // Files above this size are refused unread: a preset is about 22 kB.
    static constexpr std::uintmax_t kMaxSize = 1024 * 1024;

    // Reads the whole file into bytes.
    static PresetResult read(const std::filesystem::path& path, Bytes& bytes);

    // Writes bytes to a temporary file in path's folder and renames it over
    // path, so that a failed write leaves any previous file as it was. The
    // temporary file is removed on failure.
    static PresetResult replace(const std::filesystem::path& path, const Bytes& bytes);
};

} // namespace korvell
