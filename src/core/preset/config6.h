#pragma once

#include "core/preset/config.h"
#include "core/util/bytes.h"

namespace korvell {

// Reader and writer of version-6 presets, the only version written.
class Config6 : public Config {
  public:
    static PresetResult load(const std::filesystem::path& path);

    // Writes the store's six stored modes and device-wide values to path. The
    // file is replaced only once the new one is completely written; on failure
    // the previous file stays and the result says why.
    static PresetResult save(const std::filesystem::path& path);

    // The version-6 image of the store, as save writes it.
    static Bytes image();
};

} // namespace korvell
