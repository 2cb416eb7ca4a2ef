/*
 * Loads presets through the shared loader, refusing versions other than 5.
 */
#include "core/preset/config5.h"

namespace korvell {

PresetResult Config5::load(const std::filesystem::path& path)
{
    return loadFile(path, 5);
}

} // namespace korvell
