#pragma once

#include "core/preset/preset_content.h"

#include <string>

namespace korvell {

// JSON text of a preset, keys named as the store's fields, values in the
// store's units. Version-5 presets leave out the mixing slots they do not carry.
std::string presetToJson(const PresetContent& content);

// Reads JSON made by presetToJson back. The version is required; unknown keys
// and keys given twice are refused. Every value is checked against what a
// preset file can hold and then against what the screens allow
// (PresetLimits); on a fault, error names the field, for example
// "modes[2].volumes[5]: 40000 is outside -32768..32767", and false is returned.
bool presetFromJson(const std::string& text, PresetContent& content, std::string& error);

} // namespace korvell
