/*
 * Loads version-6 presets through the shared loader and encodes the store for saving.
 */
#include "core/preset/config6.h"

#include "core/preset/preset_codec.h"
#include "core/preset/preset_file.h"
#include "core/util/console.h"

namespace korvell {

PresetResult Config6::load(const std::filesystem::path& path)
{
    return loadFile(path, 6);
}

Bytes Config6::image()
{
    return PresetCodec::encode(PresetContent::fromStore());
}

PresetResult Config6::save(const std::filesystem::path& path)
{
    // The image is complete before replace is called; a failure is logged and also returned.
    PresetResult result = PresetFile::replace(path, image());
    if (!result)
        consoleLine("preset not saved: " + result.error);
    return result;
}

} // namespace korvell
