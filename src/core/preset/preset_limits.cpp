/*
 * Walks a whole preset in a fixed order and puts the first value that does not fit into words.
 * PresetLimits::problem calls modeProblem for each mode, which goes through outputs, master
 * volume, routes, noise gates and frequency mixing. Simple ranges live in the Quantity table and
 * go through outside(), while slopes, mix slots and mix percentages have checks of their own. Each
 * helper returns nullopt when its part fits, so a text is passed up unchanged and ends the walk.
 */
#include "core/preset/preset_limits.h"

#include "core/preset/preset_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace korvell {

namespace {

// One checked quantity: its allowed stored range and how it reads to the user
// (stored value / divisor, with decimals and unit).
struct Quantity {
    const char* name;
    int min;
    int max;
    double divisor;
    int decimals;
    const char* unit;
    bool signedText; // ranges that cross zero show "+" on positive values
};

constexpr Quantity kVolume{"volume", -2000, 2000, 100.0, 2, " dB", true};
// Stored in steps of 0.02 ms: 1000 / 50.0 is the 20.00 ms limit.
constexpr Quantity kDelay{"delay", 0, 1000, 50.0, 2, " ms", false};
constexpr Quantity kPhase{"phase", 0, 1, 1.0, 0, "", false};
constexpr Quantity kGain{"gain", -3000, 1000, 100.0, 2, " dB", true};
constexpr Quantity kFrequency{"frequency", 20, 20000, 1.0, 0, " Hz", false};
constexpr Quantity kQ{"Q", 1, 100, 10.0, 1, "", false};
constexpr Quantity kHighPass{"high-pass frequency", 20, 20000, 1.0, 0, " Hz", false};
constexpr Quantity kLowPass{"low-pass frequency", 20, 20000, 1.0, 0, " Hz", false};
constexpr Quantity kMaster{"master volume", -30, 5, 1.0, 0, " dB", true};
constexpr Quantity kShare{"share", 0, 100, 1.0, 0, " %", false};
constexpr Quantity kGate{"threshold", -90, -50, 1.0, 0, " dB", false};
constexpr Quantity kGateTime{"time", 1, 20, 1.0, 0, " s", false};
constexpr Quantity kSwitch{"switch", 0, 1, 1.0, 0, "", false};
constexpr Quantity kSource{"input source", 0, 7, 1.0, 0, "", false};

// A list rather than a range because the steps are uneven: -42 lies between two entries and is
// refused, as is -10.
constexpr std::array<int, 8> kSlopes = {0, -6, -12, -18, -24, -30, -36, -48};
// frequencyMix front and rear: "not set" is stored as 255 and read back from a file as -1.
constexpr int kUnsetMix = 255;
constexpr int kUnsetMixRead = -1;
constexpr int kMixPercentMax = 100;

// Formats with a fixed number of decimals. The buffer is ample for an int scaled by the divisors
// above, the longest being about a dozen characters.
std::string number(double value, int decimals, bool withSign)
{
    char text[32];
    std::snprintf(text, sizeof text, withSign ? "%+.*f" : "%.*f", decimals, value);
    std::string result = text;
    // "%+" also puts a sign on zero. The three texts cover the 0, 1 and 2 decimals used in the
    // table, so a Quantity with three decimals would need "+0.000" added here.
    return result == "+0" || result == "+0.00" || result == "+0.0" ? result.substr(1) : result;
}

std::string shown(const Quantity& q, int stored)
{
    return number(stored / q.divisor, q.decimals, q.signedText) + q.unit;
}

// Both limits are allowed values. The comparison uses the stored integers and only the text uses
// the divisor, so rounding cannot change the verdict: a gain of -3225 is below -3000 and reads
// "gain -32.25 dB is outside -30.00 ... +10.00 dB".
std::optional<std::string> outside(const std::string& where, const Quantity& q, int stored)
{
    if (stored >= q.min && stored <= q.max)
        return std::nullopt;
    return where + ": " + q.name + " " + shown(q, stored) + " is outside " +
           number(q.min / q.divisor, q.decimals, q.signedText) + " ... " +
           number(q.max / q.divisor, q.decimals, q.signedText) + q.unit;
}

// Modes and outputs count from 0 in the data and from 1 in the texts, so index 1 reads "MODE 2".
std::string modeText(int mode) { return "MODE " + std::to_string(mode + 1); }
std::string outputText(int mode, int output)
{
    return modeText(mode) + ", output " + std::to_string(output + 1);
}

template <typename Routes>
std::optional<std::string> routesProblem(int mode, const char* kind, const Routes& routes)
{
    // The number of inputs comes from the container, so one template serves route tables of
    // different sizes.
    for (std::size_t input = 0; input < routes.size(); ++input)
        for (int output = 0; output < kOutputCount; ++output)
            if (auto bad = outside(modeText(mode) + ", " + kind + " " + std::to_string(input + 1) + " to output " +
                                       std::to_string(output + 1),
                                   kShare, routes[input][static_cast<std::size_t>(output)]))
                return bad;
    return std::nullopt;
}

// The shares of one route kind, then its inputs' phases.
template <typename Routes, typename Inputs>
std::optional<std::string> routeKindProblem(int mode, const char* kind, const Routes& routes, const Inputs& inputs)
{
    if (auto bad = routesProblem(mode, kind, routes))
        return bad;
    for (std::size_t input = 0; input < inputs.size(); ++input)
        if (auto bad = outside(modeText(mode) + ", " + kind + " " + std::to_string(input + 1), kPhase,
                               inputs[input].phase))
            return bad;
    return std::nullopt;
}

// Checks one output: its levels, then its crossover, then its bands, and stops at the first
// misfit.
std::optional<std::string> outputProblem(int m, int o, const ModeModel& mode)
{
    const std::string where = outputText(m, o);
    if (auto bad = outside(where, kVolume, mode.volumes[o]))
        return bad;
    if (auto bad = outside(where, kDelay, mode.delays[o]))
        return bad;
    if (auto bad = outside(where, kPhase, mode.phases[o]))
        return bad;
    const CrossOverModel& filters = mode.crossOvers[o];
    if (auto bad = outside(where, kHighPass, filters.highFrequency))
        return bad;
    if (auto bad = outside(where, kLowPass, filters.lowFrequency))
        return bad;
    // The braced list needs both pairs to have one type, which holds because each literal decays
    // to const char* and the two slopes share a type.
    for (const auto& [name, slope] : {std::pair{"high-pass slope", filters.highSlope},
                                      std::pair{"low-pass slope", filters.lowSlope}})
        if (std::find(kSlopes.begin(), kSlopes.end(), slope) == kSlopes.end())
            return where + ": " + name + " " + std::to_string(slope) +
                   " dB/oct is none of 0, -6, -12, -18, -24, -30, -36, -48 dB/oct";
    // A band is checked in full even when its valid flag is 0, so an unused band with a gain out
    // of range still refuses the preset.
    for (int b = 0; b < kBandCount; ++b) {
        const EqualizerModel& band = mode.equalizers[o][b];
        const std::string bandWhere = where + ", band " + std::to_string(b + 1);
        if (auto bad = outside(bandWhere, kSwitch, band.valid))
            return bad;
        if (auto bad = outside(bandWhere, kGain, band.gain))
            return bad;
        if (auto bad = outside(bandWhere, kFrequency, band.frequency))
            return bad;
        if (auto bad = outside(bandWhere, kQ, band.qValue))
            return bad;
    }
    return std::nullopt;
}

std::optional<std::string> modeProblem(int m, const ModeModel& mode, bool hasMix)
{
    for (int o = 0; o < kOutputCount; ++o)
        if (auto bad = outputProblem(m, o, mode))
            return bad;
    if (auto bad = outside(modeText(m), kMaster, mode.masterVolume))
        return bad;
    if (auto bad = routeKindProblem(m, "high-level input", mode.highRoute, mode.highInputs))
        return bad;
    if (auto bad = routeKindProblem(m, "low-level input", mode.lowRoute, mode.lowInputs))
        return bad;
    if (auto bad = routeKindProblem(m, "digital input", mode.digitRoute, mode.digitInputs))
        return bad;
    // Without mixing in the preset's version, neither the slots nor their shares and phases are
    // looked at.
    if (hasMix) {
        for (int slot = 0; slot < kMixSlotCount; ++slot) {
            const int source = mode.mixSources[slot];
            // The free marker has to be let through first, since 255 is not below kHighInputCount
            // and would fail the range test.
            if (source != kMixSlotFree && (source < 0 || source >= kHighInputCount))
                return modeText(m) + ", mix slot " + std::to_string(slot + 1) + ": input " + std::to_string(source) +
                       " is none of the high-level inputs 0 ... 15 nor free (255)";
        }
        if (auto bad = routeKindProblem(m, "mix slot", mode.mixRoute, mode.mixInputs))
            return bad;
    }
    for (int n = 0; n < kNoiseCount; ++n) {
        const NoiseModel& gate = mode.noises[n];
        const std::string where = modeText(m) + ", noise gate " + std::to_string(n + 1);
        if (auto bad = outside(where, kSwitch, gate.isOn))
            return bad;
        if (auto bad = outside(where, kGate, gate.value))
            return bad;
        if (auto bad = outside(where, kGateTime, gate.time))
            return bad;
    }
    // The switch does not gate the next check: front and rear must fit even when mixing is off.
    if (auto bad = outside(modeText(m) + ", frequency mixing", kSwitch, mode.frequencyMix[0]))
        return bad;
    // Both forms of "not set" pass, 255 and -1; any other value must be a percentage, so 101 and
    // -2 are refused.
    for (const auto& [name, value] : {std::pair{"front", mode.frequencyMix[1]}, std::pair{"rear", mode.frequencyMix[2]}})
        if (value != kUnsetMix && value != kUnsetMixRead && (value < 0 || value > kMixPercentMax))
            return modeText(m) + ", frequency mixing: " + name + " " + std::to_string(value) +
                   " is outside 0 ... 100";
    return std::nullopt;
}

} // namespace

std::string PresetLimits::problem(const PresetContent& content)
{
    const preset_layout::BlockLayout* layout = preset_layout::layoutOf(content.version);
    // A version with no known layout is treated as having mixing, so the stricter set of checks
    // applies.
    const bool hasMix = layout == nullptr || layout->hasMix;
    for (int m = 0; m < kModeCount; ++m)
        if (auto bad = modeProblem(m, content.modes[m], hasMix))
            return *bad;
    // The input source belongs to the device and not to a mode, so it is checked once, after every
    // mode has passed.
    if (auto bad = outside("device", kSource, content.source))
        return *bad;
    return {};
}

} // namespace korvell
