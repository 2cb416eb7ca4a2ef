#pragma once

#include "core/preset/preset_content.h"
#include "core/preset/preset_result.h"
#include "core/util/bytes.h"

namespace korvell {

struct PresetDecodeResult {
    PresetResult result;
    PresetContent content;
    // The header up to eqValidNumbers was read (the loader reports them).
    bool headerRead = false;
};

// Turns preset file images into PresetContent and back; pure, touches no store.
class PresetCodec {
  public:
    PresetCodec() = delete;

    // Parses and checks a whole image, values included (PresetLimits). Fields the file does not carry (the
    // inputs' disabled flags; in version 5 also mixSources, mixRoute and
    // mixInputs) keep their values from base. Modes that no block names keep
    // base too. Trailing bytes after the tail are ignored.
    static PresetDecodeResult decode(const Bytes& image, const std::array<ModeModel, kModeCount>& base);

    // The image of content in content.version (5 or 6; other versions throw
    // std::invalid_argument). Numbers are written as their low 16 or 8 bits;
    // names longer than 10 bytes are cut at a character boundary.
    static Bytes encode(const PresetContent& content);
};

} // namespace korvell
