// Feeds arbitrary text to korvell-preset's JSON reader, as `import` reads a
// file. Whatever the text (nested without end, a flood of keys, numbers beyond
// any range), the reader must answer within the fuzzer's time and memory; a
// refused text must say why, an accepted one must hold only values the
// screens allow and come back unchanged through export and import.

#include "core/preset/preset_limits.h"
#include "preset_json.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace korvell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    PresetContent content;
    const PresetContent untouched = content;
    std::string error;
    if (!presetFromJson(text, content, error)) {
        if (error.empty() || !(content == untouched))
            __builtin_trap();
        // A message quotes a path and a short value, never the input.
        if (error.size() > 2000)
            __builtin_trap();
        return 0;
    }
    if (!PresetLimits::problem(content).empty())
        __builtin_trap();
    PresetContent again;
    if (!presetFromJson(presetToJson(content), again, error) || !(again == content))
        __builtin_trap();
    return 0;
}
