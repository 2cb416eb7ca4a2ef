#pragma once

#include "core/preset/preset_result.h"
#include "core/util/bytes.h"

#include <filesystem>
#include <string>

namespace korvell {

// Entry point for ".tuner" preset files: recognises the file and its version
// and hands it to the reader of that version. Loading is synchronous and
// all-or-nothing: the whole file is parsed and checked before the store changes,
// so a broken file leaves the store exactly as it was.
class Config {
  public:
    Config() = delete;

    // The version byte of the preset at path; 0 when the file cannot be read, is
    // shorter than 6 bytes or does not start with "TUNER" (error, when given,
    // receives the reason).
    static int readVersion(const std::filesystem::path& path, std::string* error = nullptr);

    // Loads a version 5 or 6 preset into the store (see Config6::load).
    static PresetResult load(const std::filesystem::path& path);

    // The same for a preset image already read, as load does after reading.
    static PresetResult loadImage(const Bytes& image, int expectedVersion = 0);

  protected:
    // The shared loader: expectedVersion 5 or 6 accepts only that version, 0 either.
    // Writes the file's length and its eqValidNumbers to the console; replaces the
    // six stored modes, source, slave flag, saved-mode marks and names; keeps
    // eqValidNumbers and every inputs' disabled flag (and, from a version-5 file,
    // the mixing slots); then reselects the previously active mode without saving.
    // Neither notifies nor publishes.
    static PresetResult loadFile(const std::filesystem::path& path, int expectedVersion);
};

} // namespace korvell
