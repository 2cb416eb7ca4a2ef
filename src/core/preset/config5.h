#pragma once

#include "core/preset/config.h"

namespace korvell {

// Reader of version-5 presets (no mixing slots; those of the store stay).
class Config5 : public Config {
  public:
    static PresetResult load(const std::filesystem::path& path);
};

} // namespace korvell
