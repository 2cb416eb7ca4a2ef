/*
 * Reads preset files and moves their content into the store. load and loadFile only fetch the
 * bytes; loadImage does the decoding, the version check and the store update, in that order.
 * readVersion is separate: it looks at the header alone and leaves the store untouched.
 */
#include "core/preset/config.h"

#include "core/preset/preset_codec.h"
#include "core/preset/preset_file.h"
#include "core/preset/preset_layout.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <algorithm>

namespace korvell {

namespace {

std::string validNumbersLine(const std::array<int, kOutputCount>& numbers)
{
    std::string line = "valids: [";
    for (int o = 0; o < kOutputCount; ++o) {
        if (o > 0)
            line += ", ";
        line += std::to_string(numbers[o]);
    }
    return line + "]";
}

} // namespace

int Config::readVersion(const std::filesystem::path& path, std::string* error)
{
    namespace pl = preset_layout;
    Bytes bytes;
    PresetResult result = PresetFile::read(path, bytes);
    // Each check runs only while the result is still a success, so the first failure is the one
    // reported. The length check must precede the reads of the magic and the version byte.
    if (result && bytes.size() <= pl::kVersionOffset)
        result = PresetResult::failure(PresetResult::Problem::NotAPreset,
                                       "the file is too short to be a preset (" + std::to_string(bytes.size()) +
                                           " bytes)");
    if (result && !std::equal(pl::kMagic.begin(), pl::kMagic.end(), bytes.begin() + pl::kMagicOffset))
        result = PresetResult::failure(PresetResult::Problem::NotAPreset,
                                       "not a preset file: it does not start with \"TUNER\"");
    if (result)
        return bytes[pl::kVersionOffset];
    if (error)
        *error = result.error;
    return 0;
}

PresetResult Config::load(const std::filesystem::path& path)
{
    return loadFile(path, 0);
}

PresetResult Config::loadFile(const std::filesystem::path& path, int expectedVersion)
{
    Bytes bytes;
    if (PresetResult read = PresetFile::read(path, bytes); !read)
        return read;
    return loadImage(bytes, expectedVersion);
}

PresetResult Config::loadImage(const Bytes& bytes, int expectedVersion)
{
    // Remembered before the store is replaced, so the same mode can be reselected at the end.
    const int previous = DataCenter::activeIndex;
    consoleLine("file length: " + std::to_string(bytes.size()));

    // Decoding fills a separate object; the store stays unchanged until applyToStore, after the
    // last check.
    PresetDecodeResult decoded = PresetCodec::decode(bytes, DataCenter::modes);
    // Printed even when a later part of the file fails to decode, as long as the header was read.
    if (decoded.headerRead)
        consoleLine(validNumbersLine(decoded.content.eqValidNumbers));
    if (!decoded.result) {
        consoleLine("preset not loaded: " + decoded.result.error);
        return decoded.result;
    }
    // Checked after decoding, so a damaged file reports its own error first. Expecting 5, a valid
    // version-6 file is refused here; 0 skips the check.
    if (expectedVersion != 0 && decoded.content.version != expectedVersion) {
        PresetResult wrong =
            PresetResult::failure(PresetResult::Problem::UnsupportedVersion, "expected a version-" + std::to_string(expectedVersion) +
                                  " preset, the file is version " + std::to_string(decoded.content.version));
        consoleLine("preset not loaded: " + wrong.error);
        return wrong;
    }

    decoded.content.applyToStore();
    // Must follow applyToStore, so that the mode is selected from the newly loaded ones.
    DataCenter::selectMode(previous);
    return PresetResult::success();
}

} // namespace korvell
