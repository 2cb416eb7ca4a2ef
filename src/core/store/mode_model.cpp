/*
 * Builds the default mode set: every output gets the same 36 bands from two parallel tables, and
 * each input or mixing slot is routed at 100 percent to a fixed list of outputs. Whatever the
 * constructor does not assign keeps its member initialiser, so volumes and delays start at 0.
 */
#include "core/store/mode_model.h"

#include <initializer_list>

namespace korvell {

namespace {

constexpr std::array<int, kBandCount> kBandFrequencies{
    20,   25,   31,   40,   50,   63,   80,   100,  125,  160,  200,   250,
    315,  400,  500,  565,  630,  715,  800,  1000, 1250, 1425, 1600,  2000,
    2500, 3150, 4000, 5000, 6300, 6800, 7300, 8000, 10000, 12500, 16000, 20000};

// Parallel to kBandFrequencies, index by index: band 15 is 565 Hz with Q 9.0, band 29 is 6800 Hz
// with Q 10.0.
constexpr std::array<int, kBandCount> kBandQValues{
    70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70,  70,
    70, 70, 70, 90, 70, 90, 70, 70, 70, 90, 70,  70,
    70, 70, 70, 70, 70, 100, 100, 70, 70, 70, 70, 70};

template <typename Matrix>
void fullRoutes(Matrix& route, int row, std::initializer_list<int> outputs)
{
    for (int output : outputs)
        route[row][output] = 100;
}

} // namespace

EqualizerModel ModeModel::defaultBand(int band)
{
    EqualizerModel model;
    // at() throws std::out_of_range for a band outside 0 to 35, so a wrong index never reads past
    // the tables.
    model.frequency = kBandFrequencies.at(band);
    model.qValue = kBandQValues.at(band);
    return model;
}

ModeModel::ModeModel()
{
    for (auto& bands : equalizers)
        for (int band = 0; band < kBandCount; ++band)
            bands[band] = defaultBand(band);

    fullRoutes(highRoute, 0, {0, 4, 6, 12, 14});
    fullRoutes(highRoute, 1, {1, 5, 7, 13, 15});
    fullRoutes(highRoute, 2, {2, 10});
    fullRoutes(highRoute, 3, {3, 11});
    fullRoutes(highRoute, 4, {8});
    fullRoutes(highRoute, 5, {9});

    fullRoutes(lowRoute, 0, {0, 4, 6, 8, 12});
    fullRoutes(lowRoute, 1, {1, 5, 7, 9, 13});
    fullRoutes(lowRoute, 2, {2, 10, 14});
    fullRoutes(lowRoute, 3, {3, 11, 15});

    fullRoutes(digitRoute, 0, {0, 2, 4, 6, 8, 10, 12, 14});
    fullRoutes(digitRoute, 1, {1, 3, 5, 7, 9, 11, 13, 15});

    fullRoutes(mixRoute, 0, {0, 6, 8, 10, 12, 14});
    fullRoutes(mixRoute, 1, {1, 7, 9, 11, 13, 15});
    fullRoutes(mixRoute, 2, {2});
    fullRoutes(mixRoute, 3, {3});
    fullRoutes(mixRoute, 4, {4});
    fullRoutes(mixRoute, 5, {5});

    // Slot n starts on source n. Without this line every slot would hold 0, which is source 0 and
    // not the free marker 255.
    mixSources = {0, 1, 2, 3, 4, 5};
    frequencyMix = {0, 50, 50};
}

} // namespace korvell
