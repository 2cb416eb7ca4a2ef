#pragma once

#include <compare>
#include <string>
#include <variant>

namespace korvell {

// One value of the parameter store that an installer can change or that the
// DSP reports: which field, of which output, band, input, slot or gate. The
// edit history and the console/device comparison both speak in these.
enum class Parameter {
    // Fields of a mode set (ModeModel).
    EqGain,            // output, index = band; 0.01 dB
    EqFrequency,       // output, index = band; Hz
    EqQ,               // output, index = band; Q x 10
    EqValid,           // output, index = band; 0/1
    HighPassFrequency, // output; Hz
    HighPassSlope,     // output; dB/oct
    LowPassFrequency,  // output; Hz
    LowPassSlope,      // output; dB/oct
    Volume,            // output; 0.01 dB
    Delay,             // output; 0.02 ms
    Phase,             // output; 1 = inverted
    MasterVolume,      // dB
    RoutePercent,      // kind = route kind, index = input, output; percent
    InputPhase,        // kind = route kind, index = input; 1 = inverted
    MixSource,         // index = slot; source, 255 = free
    NoiseOn,           // index = gate; 0/1
    NoiseStandby,      // index = gate; 0/1
    NoiseThreshold,    // index = gate; dB
    NoiseTime,         // index = gate; s
    FrequencyMixOn,    // 0/1
    FrequencyMixFront, // level
    FrequencyMixRear,  // level
    // Device-wide values.
    Mute,           // output; 0/1
    Solo,           // output; 0/1 (kept by the console only)
    Source,         // input source number
    BluetoothSlave, // 0/1
    InputName,      // index = input; text
    OutputName,     // output; text
    ActiveMode,     // mode index 0 … 5
    SavedModes,     // bit n = mode n + 1 stored
    ReserveFlag,    // index = reserve button; 0/1
};

// The number of kinds above; a kind added after ReserveFlag moves this too.
inline constexpr int kParameterCount = static_cast<int>(Parameter::ReserveFlag) + 1;

struct ParameterId {
    Parameter parameter = Parameter::EqGain;
    int output = -1; // -1 where the field belongs to no output
    int index = -1;  // band, input, slot, gate or button; -1 where none
    int kind = -1;   // route kind for routes and input phases; -1 otherwise

    auto operator<=>(const ParameterId&) const = default;
};

// Numbers in store units; names as text.
using ParameterValue = std::variant<int, std::string>;

} // namespace korvell
