/*
 * Resolves a parameter address to its current value. read sends mode fields to modeValue, which
 * takes them from the given set, and everything else to deviceValue, which takes it from the store
 * even when another set was passed. Each index is checked before it subscripts an array. Numbers
 * and flags come back as int, names as text.
 */
#include "core/store/parameter_reader.h"

#include "core/store/data_center.h"

#include <span>

namespace korvell {

namespace {

// Rejects -1, which an address uses for "none", as well as anything at or past count: with count
// 3, only 0 to 2 pass.
bool inRange(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

// The matrices differ in row count, so a span gives them one type; it only views the rows and must
// not outlive mode. Any kind other than 1 to 3, including -1, selects the high inputs.
std::span<const std::array<int, kOutputCount>> routeRows(const ModeModel& mode, int kind)
{
    switch (kind) {
    case 1:
        return mode.lowRoute;
    case 2:
        return mode.digitRoute;
    case 3:
        return mode.mixRoute;
    default:
        return mode.highRoute;
    }
}

// Uses the same kind numbers as routeRows. The two switches must change together, or a route and
// the phase of its input would come from different input groups.
std::span<const InputModel> routeInputs(const ModeModel& mode, int kind)
{
    switch (kind) {
    case 1:
        return mode.lowInputs;
    case 2:
        return mode.digitInputs;
    case 3:
        return mode.mixInputs;
    default:
        return mode.highInputs;
    }
}

ParameterValue modeValue(const ParameterId& id, const ModeModel& mode)
{
    const int o = id.output;
    const int i = id.index;
    const bool output = inRange(o, kOutputCount);
    // A band lives under an output, so both must be in range: output 16 with band 3 reads as 0.
    const bool band = output && inRange(i, kBandCount);
    const bool gate = inRange(i, kNoiseCount);
    switch (id.parameter) {
    case Parameter::EqGain:
        return band ? mode.equalizers[o][i].gain : 0;
    case Parameter::EqFrequency:
        return band ? mode.equalizers[o][i].frequency : 0;
    case Parameter::EqQ:
        return band ? mode.equalizers[o][i].qValue : 0;
    case Parameter::EqValid:
        return band ? mode.equalizers[o][i].valid : 0;
    case Parameter::HighPassFrequency:
        return output ? mode.crossOvers[o].highFrequency : 0;
    case Parameter::HighPassSlope:
        return output ? mode.crossOvers[o].highSlope : 0;
    case Parameter::LowPassFrequency:
        return output ? mode.crossOvers[o].lowFrequency : 0;
    case Parameter::LowPassSlope:
        return output ? mode.crossOvers[o].lowSlope : 0;
    case Parameter::Volume:
        return output ? mode.volumes[o] : 0;
    case Parameter::Delay:
        return output ? mode.delays[o] : 0;
    case Parameter::Phase:
        return output ? mode.phases[o] : 0;
    case Parameter::MasterVolume:
        return mode.masterVolume;
    case Parameter::RoutePercent: {
        const auto rows = routeRows(mode, id.kind);
        // The row count depends on the kind: index 5 is valid for kind 3 with its 6 rows, but
        // reads as 0 for kind 1 with its 4.
        return inRange(i, rows.size()) && output ? rows[i][o] : 0;
    }
    case Parameter::InputPhase: {
        const auto inputs = routeInputs(mode, id.kind);
        return inRange(i, inputs.size()) ? inputs[i].phase : 0;
    }
    case Parameter::MixSource:
        return inRange(i, kMixSlotCount) ? mode.mixSources[i] : 0;
    case Parameter::NoiseOn:
        return gate ? mode.noises[i].isOn : 0;
    case Parameter::NoiseStandby:
        return gate ? int(mode.noises[i].standby) : 0;
    case Parameter::NoiseThreshold:
        return gate ? mode.noises[i].value : 0;
    case Parameter::NoiseTime:
        return gate ? mode.noises[i].time : 0;
    case Parameter::FrequencyMixOn:
        return mode.frequencyMix[0];
    case Parameter::FrequencyMixFront:
        return mode.frequencyMix[1];
    case Parameter::FrequencyMixRear:
        return mode.frequencyMix[2];
    default:
        return 0;
    }
}

ParameterValue deviceValue(const ParameterId& id)
{
    const int o = id.output;
    const bool output = inRange(o, kOutputCount);
    switch (id.parameter) {
    case Parameter::Mute:
        return output ? DataCenter::mutes[o] : 0;
    case Parameter::Solo:
        return output ? int(DataCenter::solos[o]) : 0;
    case Parameter::Source:
        return DataCenter::source;
    case Parameter::BluetoothSlave:
        return int(DataCenter::bluetoothSlave);
    case Parameter::InputName:
        // The explicit ParameterValue gives both branches a common type. A stray index yields
        // empty text, so the result holds a string whether or not the index is valid.
        return inRange(id.index, kOutputCount) ? ParameterValue(DataCenter::inputNames[id.index]) : std::string();
    case Parameter::OutputName:
        return output ? ParameterValue(DataCenter::outputNames[o]) : std::string();
    case Parameter::ActiveMode:
        return DataCenter::activeIndex;
    case Parameter::SavedModes:
        return DataCenter::savedModes;
    case Parameter::ReserveFlag:
        return inRange(id.index, kReserveButtonCount) ? int(DataCenter::reserveFlags[id.index]) : 0;
    default:
        return 0;
    }
}

} // namespace

// Relies on the order of the enum: the mode fields are declared before Mute. A new mode field
// placed after it would be sent to deviceValue and read as 0 there.
bool isModeParameter(Parameter parameter) { return parameter < Parameter::Mute; }

ParameterValue ParameterReader::read(const ParameterId& id) { return read(id, DataCenter::activeMode); }

ParameterValue ParameterReader::read(const ParameterId& id, const ModeModel& mode)
{
    return isModeParameter(id.parameter) ? modeValue(id, mode) : deviceValue(id);
}

} // namespace korvell
