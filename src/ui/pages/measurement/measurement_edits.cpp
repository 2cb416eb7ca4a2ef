/*
 * Turns proposed bands and delays into edits of the working set. Each operation compares the
 * proposal with the current values, calls the editors only for fields that differ, and holds a
 * HistoryGroup open around the calls. Bands are first laid out in a copy, so a refusal comes
 * before the first edit.
 */
#include "ui/pages/measurement/measurement_edits.h"

#include "core/history/history_group.h"
#include "core/measurement/output_fit.h"
#include "core/models/delay.h"
#include "core/models/equalizer.h"
#include "core/session/parameter_view.h"

namespace korvell {

namespace {

// Asked anew on each call, since which bands are enabled depends on the layout in use.
std::vector<bool> usableSlots()
{
    std::vector<bool> usable(kBandCount);
    for (int band = 0; band < kBandCount; ++band)
        usable[static_cast<std::size_t>(band)] = Equalizer::isEnabled(band);
    return usable;
}

} // namespace

int MeasurementEdits::usableBandCount()
{
    int count = 0;
    for (const bool usable : usableSlots())
        count += usable ? 1 : 0;
    return count;
}

bool MeasurementEdits::applyBands(const std::vector<int>& channels, const std::vector<BandSetting>& bands)
{
    // Only the first channel is checked, as it alone is used as an index here.
    if (channels.empty() || channels.front() < 0 || channels.front() >= kOutputCount)
        return false;
    const ChannelBands& current = ParameterView::workingMode().equalizers[static_cast<std::size_t>(channels.front())];
    // store() fills this copy, while current remains what the fields are compared with.
    ChannelBands wanted = current;
    if (!OutputFit::store(wanted, bands, usableSlots()))
        return false;
    {
        // The inner block ends the group before the method returns, with linkedSend() still inside
        // it.
        HistoryGroup step;
        for (int band = 0; band < kBandCount; ++band) {
            const EqualizerModel& now = current[static_cast<std::size_t>(band)];
            const EqualizerModel& next = wanted[static_cast<std::size_t>(band)];
            // Frequencies pass unchanged, but Q is held in tenths and gain in hundredths of a dB:
            // a stored Q of 14 is set as 1.4 and a gain of -350 as -3.5 dB.
            if (next.frequency != now.frequency)
                Equalizer::setFrequency(channels, band, next.frequency);
            if (next.qValue != now.qValue)
                Equalizer::setQValue(channels, band, next.qValue / 10.0);
            if (next.gain != now.gain)
                Equalizer::setGain(channels, band, next.gain / 100.0);
        }
        Equalizer::linkedSend();
    }
    return true;
}

void MeasurementEdits::applyDelays(const TimeAlignment::Delays& steps)
{
    HistoryGroup step;
    for (int output = 0; output < kOutputCount; ++output) {
        const auto& delay = steps[static_cast<std::size_t>(output)];
        // An output without a value, or already at it, is skipped. The others are set one at a
        // time, because each has its own delay.
        if (delay && *delay != ParameterView::workingMode().delays[static_cast<std::size_t>(output)])
            Delay::set({output}, *delay / 100.0);
    }
}

} // namespace korvell
