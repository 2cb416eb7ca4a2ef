#pragma once

#include "core/util/bytes.h"

#include <string_view>

namespace korvell::fuzz_seeds {

// The fuzzers (fuzz/, run by scripts/fuzz.sh) start from the small inputs the
// tests feed in. When KORVELL_FUZZ_SEEDS names a folder, these write one file
// per distinct input into the subfolder named after the fuzzer; otherwise, and
// for inputs too large to be useful seeds, they do nothing.

// Bytes the device sends, as one notification each 32 bytes at most.
void keepReceived(const Bytes& bytes);
// The payload of a well-formed version-2 frame (the fuzzer adds the header and checksums).
void keepVersion2Payload(const Bytes& payload);
// A preset file image.
void keepPreset(const Bytes& image);
// A sound file's bytes, as the test source plays them.
void keepSound(std::string_view bytes);
// A microphone calibration file's text.
void keepCalibration(std::string_view text);
// A measurement file's text.
void keepMeasurement(std::string_view text);
// A target curve file's text.
void keepTarget(std::string_view text);
// A filter list's text.
void keepFilterList(std::string_view text);
// A preset as korvell-preset's JSON (a whole one is about 200 kB compact).
void keepPresetJson(std::string_view text);

} // namespace korvell::fuzz_seeds
