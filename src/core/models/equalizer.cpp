/*
 * Edits EQ bands in the active mode and gets them to the DSP. A single-band edit converts and
 * checks its arguments, opens an EditScope, writes each channel and, where sending is wanted,
 * starts a timer whose action reads the store only when it fires. Notification follows once per
 * edit, with _changedBand naming the band. Copying to a linked partner and resetting gains touch
 * many bands, so they skip the timers and send whole channels at once. Gains are stored times 100
 * and Q values times 10, and the readers divide them back.
 */
#include "core/models/equalizer.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/models/selection.h"
#include "core/protocol/v1/equalizer_frequency_message.h"
#include "core/protocol/v1/equalizer_gain_message.h"
#include "core/protocol/v1/equalizer_q_value_message.h"
#include "core/protocol/v1/frequency_message.h"
#include "core/protocol/v1/gain_message.h"
#include "core/protocol/v1/q_value_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <algorithm>
#include <array>
#include <string>

namespace korvell {

namespace {
// Band indexes, not frequencies. The 36 bands less these five leave 31.
constexpr std::array<int, 5> kBandsMissingIn31BandLayout{1, 8, 15, 29, 30};

bool bandArgumentsValid(int channel, int band)
{
    // Evaluation stops at the first failure, so a call with two bad arguments logs only the
    // channel.
    return indexInRange(channel, kOutputCount, "EQ channel") && indexInRange(band, kBandCount, "EQ band");
}

// Devices of this protocol version take whole channels; all others single bands.
constexpr int kWholeChannelProtocol = 1;

// The send action of a band's timer: decides the message form when it fires.
// The values are read from the store when the timer fires.
template <typename ChannelMessage, typename BandMessage>
KeyedDebouncer::Action bandSender(int channel, int band, int EqualizerModel::*field)
{
    // Captures indexes and a member pointer instead of values, so several quick edits of a band
    // end in one message with the latest value.
    return [channel, band, field] {
        const ChannelBands& bands = DataCenter::activeMode.equalizers.at(channel);
        if (DataCenter::protocolVersion == kWholeChannelProtocol)
            MessageCenter::sendMessage(ChannelMessage(channel, bands));
        else
            MessageCenter::sendMessage(BandMessage(channel, band, bands.at(band).*field));
    };
}

KeyedDebouncer::Action gainSender(int channel, int band)
{
    return bandSender<EqualizerGainMessage, GainMessage>(channel, band, &EqualizerModel::gain);
}

KeyedDebouncer::Action frequencySender(int channel, int band)
{
    return bandSender<EqualizerFrequencyMessage, FrequencyMessage>(channel, band, &EqualizerModel::frequency);
}

KeyedDebouncer::Action qSender(int channel, int band)
{
    return bandSender<EqualizerQValueMessage, QValueMessage>(channel, band, &EqualizerModel::qValue);
}

// Runs edit on each stored band of channels that exists.
template <typename Edit>
void editBands(const std::vector<int>& channels, int band, Edit edit)
{
    for (int channel : channels) {
        // A stray channel is skipped while the others are still edited. The band is not checked
        // here, so callers must do that first.
        if (indexInRange(channel, kOutputCount, "EQ channel"))
            edit(channel, DataCenter::activeMode.equalizers[channel][band]);
    }
}

// The history's address of one field of band on each channel.
std::vector<ParameterId> bandFields(Parameter parameter, const std::vector<int>& channels, int band)
{
    // Produces one entry per listed channel, giving the scope the fields that editBands() is about
    // to change.
    std::vector<ParameterId> ids;
    for (int channel : channels)
        ids.push_back(ParameterId{parameter, channel, band});
    return ids;
}

std::string bandText(const std::vector<int>& channels, int band)
{
    return listText(channels) + " " + std::to_string(band);
}

const EqualizerModel& storedBand(int channel, int band)
{
    // Static, because the function returns a reference that must outlive the call.
    static const EqualizerModel none{};
    if (!bandArgumentsValid(channel, band))
        return none;
    return DataCenter::activeMode.equalizers[channel][band];
}
} // namespace

// The divisor is a double so that fractions survive: -325 reads as -3.25 dB.
double Equalizer::gain(int channel, int band) const { return storedBand(channel, band).gain / 100.0; }

int Equalizer::frequency(int channel, int band) const { return storedBand(channel, band).frequency; }

double Equalizer::qValue(int channel, int band) const { return storedBand(channel, band).qValue / 10.0; }

double Equalizer::currentGain(int band) { return instance().gain(Selection::instance().output(), band); }

int Equalizer::currentFrequency(int band) { return instance().frequency(Selection::instance().output(), band); }

double Equalizer::currentQValue(int band) { return instance().qValue(Selection::instance().output(), band); }

bool Equalizer::enabled(int band) const
{
    if (!indexInRange(band, kBandCount, "EQ band"))
        return false;
    // Only the 31-band layout has gaps; with another band count each existing band is enabled.
    if (DataCenter::eqBandCount != kBandCountOf31BandLayout)
        return true;
    return std::find(kBandsMissingIn31BandLayout.begin(), kBandsMissingIn31BandLayout.end(), band)
        == kBandsMissingIn31BandLayout.end();
}

void Equalizer::_notifyBand(int band)
{
    Equalizer& self = instance();
    // Set only around notify(). Back at -1 afterwards, a later notification from resetGains() or
    // Device::refresh() is not mistaken for a change of one band.
    self._changedBand = band;
    notify();
    self._changedBand = -1;
}

void Equalizer::setGain(const std::vector<int>& channels, int band, double gain, bool send)
{
    // Converted and checked before anything is stored, so a refused gain leaves the store, the
    // history and the timers untouched. -3.5 dB becomes -350.
    const std::optional<int> stored = scaledRounded(gain, 100.0, "EQ gain");
    if (!stored || !indexInRange(band, kBandCount, "EQ band"))
        return;
    // The history scope inside closes on return, so the step is recorded before observers run.
    _storeGain(channels, band, *stored, send);
    _notifyBand(band);
}

void Equalizer::_storeGain(const std::vector<int>& channels, int band, int stored, bool send)
{
    // Passes true for mergeable, as the other single-band edits do; linkedSend() and resetGains()
    // pass false.
    const EditScope scope(bandFields(Parameter::EqGain, channels, band), true);
    consoleLine("有效: " + listText(DataCenter::eqValidNumbers));
    consoleLine("Gain: " + bandText(channels, band) + " Gain:" + std::to_string(stored));
    editBands(channels, band, [&](int channel, EqualizerModel& model) {
        model.gain = stored;
        // Runs after the gain is written and for each channel separately, since channels can have
        // different limits.
        _updateValid(channel, band, stored);
        // Each parameter has its own timer set, so a frequency edit of the same band does not
        // displace a pending gain.
        if (send)
            _gainTimers.trigger({channel, band}, gainSender(channel, band));
    });
}

void Equalizer::_updateValid(int channel, int band, int gain)
{
    const ChannelBands& bands = DataCenter::activeMode.equalizers[channel];
    EqualizerModel& model = DataCenter::activeMode.equalizers[channel][band];
    // A gain of 0 gives up the band's place, which another band of the channel can then take.
    if (gain == 0) {
        model.valid = 0;
        consoleLine("判断: gain == 0");
        return;
    }
    // A band that would exceed the channel's limit stays as it was: the DSP
    // ignores it while the channel already has its maximum of active bands.
    const auto active = std::count_if(bands.begin(), bands.end(), [](const EqualizerModel& b) { return b.valid == 1; });
    // The count includes this band if it is already active. With a limit of 10 and 9 active, an
    // inactive band becomes valid; with 10 active it stays at 0, while one of the ten stays at 1.
    // The gain is stored in either case.
    if (active < DataCenter::eqValidNumbers[channel])
        model.valid = 1;
}

void Equalizer::setFrequency(const std::vector<int>& channels, int band, int frequency, bool send)
{
    // Only the band is checked; the frequency itself has no range test.
    if (!indexInRange(band, kBandCount, "EQ band"))
        return;
    _storeFrequency(channels, band, frequency, send);
    _notifyBand(band);
}

void Equalizer::_storeFrequency(const std::vector<int>& channels, int band, int frequency, bool send)
{
    // Opened before editBands() so that the old frequencies are read first.
    const EditScope scope(bandFields(Parameter::EqFrequency, channels, band), true);
    consoleLine(bandText(channels, band) + " Frequency:" + std::to_string(frequency));
    editBands(channels, band, [&](int channel, EqualizerModel& model) {
        model.frequency = frequency;
        if (send)
            _frequencyTimers.trigger({channel, band}, frequencySender(channel, band));
    });
}

void Equalizer::setGainAndFrequency(const std::vector<int>& channels, int band, double gain, int frequency,
                                    bool send)
{
    if (!indexInRange(band, kBandCount, "EQ band"))
        return;
    // A gain that cannot be stored is refused alone, as setGain refuses it.
    if (const std::optional<int> stored = scaledRounded(gain, 100.0, "EQ gain"))
        _storeGain(channels, band, *stored, send);
    // Gain and frequency each have their own scope, so they are handed to the history separately,
    // gain first. The frequency is stored even if the gain was refused.
    _storeFrequency(channels, band, frequency, send);
    _notifyBand(band);
}

void Equalizer::setQValue(const std::vector<int>& channels, int band, double q)
{
    // One decimal is kept: 0.707 becomes 7.07, is stored as 7 and reads back as 0.7.
    const std::optional<int> stored = scaledRounded(q, 10.0, "EQ Q");
    if (!stored || !indexInRange(band, kBandCount, "EQ band"))
        return;
    const EditScope scope(bandFields(Parameter::EqQ, channels, band), true);
    consoleLine(bandText(channels, band) + " " + realText(q));
    editBands(channels, band, [&](int channel, EqualizerModel& model) {
        model.qValue = *stored;
        // Unlike the gain and frequency editors there is no way to store a Q without sending it.
        _qTimers.trigger({channel, band}, qSender(channel, band));
    });
    _notifyBand(band);
}

void Equalizer::linkedSend()
{
    const Selection& selection = Selection::instance();
    if (!selection.linked())
        return;
    const int channel = selection.output();
    const int partner = selection.partner();
    // Lists the partner's fields only, since the current channel is read but not written.
    std::vector<ParameterId> fields;
    for (int band = 0; band < kBandCount; ++band) {
        for (Parameter parameter : {Parameter::EqGain, Parameter::EqFrequency, Parameter::EqQ})
            fields.push_back(ParameterId{parameter, partner, band});
    }
    const EditScope scope(std::move(fields), false);
    const ChannelBands& source = DataCenter::activeMode.equalizers[channel];
    ChannelBands& target = DataCenter::activeMode.equalizers[partner];
    bool gainChanged = false;
    bool frequencyChanged = false;
    bool qChanged = false;
    for (int band = 0; band < kBandCount; ++band) {
        EqualizerModel& to = target[band];
        const EqualizerModel& from = source[band];
        // Compared before the copy below, which would make both sides equal. A differing valid
        // flag counts as a gain change even when the gains match.
        gainChanged = gainChanged || to.valid != from.valid || to.gain != from.gain;
        frequencyChanged = frequencyChanged || to.frequency != from.frequency;
        qChanged = qChanged || to.qValue != from.qValue;
        to = from;
    }
    // Sent after the loop, so the message is built from the fully copied channel. Nothing is sent
    // when the pair already agrees, and observers are not notified here.
    if (gainChanged)
        MessageCenter::sendMessage(EqualizerGainMessage(partner, target));
    if (frequencyChanged)
        MessageCenter::sendMessage(EqualizerFrequencyMessage(partner, target));
    if (qChanged)
        MessageCenter::sendMessage(EqualizerQValueMessage(partner, target));
}

void Equalizer::resetGains(const std::vector<int>& channels)
{
    // Gathers every band of every listed channel, so that one undo step can bring back all gains.
    std::vector<ParameterId> fields;
    for (int channel : channels) {
        for (int band = 0; band < kBandCount; ++band)
            fields.push_back(ParameterId{Parameter::EqGain, channel, band});
    }
    const EditScope scope(std::move(fields), false);
    // Frequencies and Qs stay; every band loses its gain and its place in the mask.
    for (int channel : channels) {
        // A bad index skips that channel only; the rest are still reset.
        if (!indexInRange(channel, kOutputCount, "EQ channel"))
            continue;
        for (EqualizerModel& band : DataCenter::activeMode.equalizers[channel]) {
            band.gain = 0;
            band.valid = 0;
        }
        // Bypasses the timers. A gain timer still pending for the channel reads the store when it
        // fires, so it does not bring back the old gain.
        MessageCenter::sendMessage(EqualizerGainMessage(channel, DataCenter::activeMode.equalizers[channel]));
    }
    // _changedBand is -1 here, which tells observers to treat all bands as changed.
    notify();
}

} // namespace korvell
