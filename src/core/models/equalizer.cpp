#include "core/models/equalizer.h"

#include "core/models/editor_arguments.h"
#include "core/store/data_center.h"

#include <algorithm>
#include <array>

namespace korvell {

namespace {
constexpr std::array<int, 5> kBandsMissingIn31BandLayout{1, 8, 15, 29, 30};

bool bandArgumentsValid(int channel, int band)
{
    return indexInRange(channel, kOutputCount, "EQ channel") && indexInRange(band, kBandCount, "EQ band");
}

const EqualizerModel& storedBand(int channel, int band)
{
    static const EqualizerModel none{};
    if (!bandArgumentsValid(channel, band))
        return none;
    return DataCenter::activeMode.equalizers[channel][band];
}
} // namespace

double Equalizer::gain(int channel, int band) const { return storedBand(channel, band).gain / 100.0; }

int Equalizer::frequency(int channel, int band) const { return storedBand(channel, band).frequency; }

double Equalizer::qValue(int channel, int band) const { return storedBand(channel, band).qValue / 10.0; }

double Equalizer::currentGain(int band) { return instance().gain(DataCenter::currentChannel, band); }

int Equalizer::currentFrequency(int band) { return instance().frequency(DataCenter::currentChannel, band); }

double Equalizer::currentQValue(int band) { return instance().qValue(DataCenter::currentChannel, band); }

bool Equalizer::enabled(int band) const
{
    if (!indexInRange(band, kBandCount, "EQ band"))
        return false;
    if (DataCenter::eqBandCount != kBandCountOf31BandLayout)
        return true;
    return std::find(kBandsMissingIn31BandLayout.begin(), kBandsMissingIn31BandLayout.end(), band)
        == kBandsMissingIn31BandLayout.end();
}

} // namespace korvell
