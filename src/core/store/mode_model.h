#pragma once

#include "core/store/cross_over_model.h"
#include "core/store/equalizer_model.h"
#include "core/store/input_model.h"
#include "core/store/limits.h"
#include "core/store/noise_model.h"

#include <array>

namespace korvell {

template <int Rows>
using RouteMatrix = std::array<std::array<int, kOutputCount>, Rows>;

using ChannelBands = std::array<EqualizerModel, kBandCount>;

// One complete parameter set of a sound mode. A value type: every copy owns all
// of its lists and records, so no record is ever shared between two sets.
struct ModeModel {
    std::array<int, kOutputCount> volumes{};  // 0.01 dB
    std::array<int, kOutputCount> delays{};   // 0.02 ms
    std::array<int, kOutputCount> phases{};   // 1 = inverted
    std::array<ChannelBands, kOutputCount> equalizers;
    std::array<CrossOverModel, kOutputCount> crossOvers{};
    std::array<int, 4> reserved{};            // carried unchanged
    int masterVolume = 0;                     // dB
    RouteMatrix<kHighInputCount> highRoute{}; // percent, [input][output]
    std::array<InputModel, kHighInputCount> highInputs{};
    RouteMatrix<kLowInputCount> lowRoute{};
    std::array<InputModel, kLowInputCount> lowInputs{};
    RouteMatrix<kDigitInputCount> digitRoute{};
    std::array<InputModel, kDigitInputCount> digitInputs{};
    std::array<int, kMixSlotCount> mixSources{};
    RouteMatrix<kMixSlotCount> mixRoute{};
    std::array<InputModel, kMixSlotCount> mixInputs{};
    std::array<NoiseModel, kNoiseCount> noises{};
    std::array<int, 3> frequencyMix{};        // on, front, rear

    // A set with every default of the band and route tables.
    ModeModel();

    // A deep copy of other.
    static ModeModel from(const ModeModel& other) { return other; }

    bool operator==(const ModeModel&) const = default;

    // The default band i (same for all outputs): frequency and Q of the table, gain 0, not valid.
    static EqualizerModel defaultBand(int band);
};

} // namespace korvell
