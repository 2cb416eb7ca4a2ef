#pragma once

#include "core/util/bytes.h"

namespace korvell::fuzz_seeds {

// The fuzzers (fuzz/, run by scripts/fuzz.sh) start from the small inputs the
// tests feed in. When KORVELL_FUZZ_SEEDS names a folder, these write one file
// per distinct input into its "receive" or "preset" subfolder; otherwise, and
// for inputs too large to be useful seeds, they do nothing.

// Bytes the device sends, as one notification each 32 bytes at most.
void keepReceived(const Bytes& bytes);
// The payload of a well-formed version-2 frame (the fuzzer adds the header and checksums).
void keepVersion2Payload(const Bytes& payload);
// A preset file image.
void keepPreset(const Bytes& image);

} // namespace korvell::fuzz_seeds
