#pragma once

#include "core/preset/preset_content.h"

#include <string>

namespace korvell {

// The values a preset may hand to the store: what the tuning screens let the
// user set. A file can hold more (a volume of -327 dB, a master volume of 123);
// such a value would reach the DSP as something else entirely, so a preset
// holding one is refused as a whole.
//
// Ranges, in the store's units: output volume -20 ... +20 dB, delay 0 ... 20 ms,
// phases and switches 0/1, EQ gain -30 ... +10 dB, EQ and crossover frequencies
// 20 ... 20000 Hz, Q 0.1 ... 10, crossover slopes 0, -6, ..., -36, -48 dB/oct,
// master volume -30 ... +5 dB, route shares 0 ... 100 %, mix slots a
// high-level input 1 ... 16 or free, noise gate -90 ... -50 dB and 1 ... 20 s,
// frequency mixing 0 ... 100 (or unset), input source 0 ... 7.
class PresetLimits {
  public:
    PresetLimits() = delete;

    // The first value outside its range, in words naming mode, output, band,
    // field, value and the allowed range ("MODE 2, output 5, band 8: gain
    // -32.25 dB is outside -30.00 ... +10.00 dB"); empty when every value fits.
    // The mixing slots are checked only for versions that carry them.
    static std::string problem(const PresetContent& content);
};

} // namespace korvell
