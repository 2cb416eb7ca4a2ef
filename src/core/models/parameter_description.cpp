/*
 * Ties each kind of parameter to a label, a unit, a reader and, where it can be put back, an
 * editor. find picks the table entry by the kind's number, read calls its reader, and apply checks
 * the value's type before it calls the editor. Values thus return through the models' own
 * functions rather than by writing to the store here. Readers that use an index or output give 0
 * or an empty string when it is out of range.
 */
#include "core/models/parameter_description.h"

#include "core/models/cross_over.h"
#include "core/models/delay.h"
#include "core/models/device.h"
#include "core/models/equalizer.h"
#include "core/models/frequency_mix.h"
#include "core/models/mix.h"
#include "core/models/mute.h"
#include "core/models/noise.h"
#include "core/models/phase.h"
#include "core/models/source.h"
#include "core/models/volume.h"
#include "core/store/data_center.h"

#include <array>
#include <span>
#include <string>

namespace korvell {

namespace {

using Id = ParameterId;
using Mode = ModeModel;
using Value = ParameterValue;

bool inRange(int index, std::size_t count)
{
    // Negative numbers are refused before the cast to an unsigned type; ids carry -1 as the output
    // when their field belongs to none.
    return index >= 0 && static_cast<std::size_t>(index) < count;
}
bool hasOutput(const Id& id)
{
    return inRange(id.output, kOutputCount);
}
bool hasBand(const Id& id)
{
    // Both places must fit, because the readers index the equalizers by output and then by band.
    return hasOutput(id) && inRange(id.index, kBandCount);
}
bool hasGate(const Id& id)
{
    return inRange(id.index, kNoiseCount);
}

// Only called for values of the kind's own type (apply checks it).
int number(const Value& value)
{
    // std::get throws std::bad_variant_access when the value holds the other type, so the type
    // check in apply has to come first.
    return std::get<int>(value);
}
bool on(const Value& value)
{
    // Only 1 means on; 0 and every other number mean off.
    return number(value) == 1;
}
const std::string& text(const Value& value)
{
    // The reference points into value and is valid only as long as that value lives.
    return std::get<std::string>(value);
}

std::span<const std::array<int, kOutputCount>> routeRows(const Mode& mode, int kind)
{
    // Unknown kinds fall back to the high-level list, as in Mix::routeKind, so reading and editing
    // the same id reach the same cell. The mode is a parameter because the caller may ask about
    // one other than the working mode. The span only views that mode, which must outlive it.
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

std::span<const InputModel> routeInputs(const Mode& mode, int kind)
{
    // The cases must match those of routeRows, so that a kind's phases and shares come from the
    // same inputs.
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

// An editor argument that its editor turns back into exactly stored: the
// truncating editors get the value half a unit further from zero, so no
// floating-point residue moves it to the neighbour.
double truncatingArgument(int stored, double scale)
{
    // A stored 1234 with scale 100 becomes 12.345; the editor scales it to about 1234.5 and
    // truncates to 1234. Plain 12.34 could scale to just under 1234 and end as 1233. Negative
    // values move the other way, -1234 to -12.345, because truncation goes toward zero. Zero needs
    // no nudge.
    const double nudged = stored > 0 ? stored + 0.5 : stored < 0 ? stored - 0.5 : 0.0;
    return nudged / scale;
}

using U = ParameterUnit;
using I = ParameterIndex;

// The bool is true in exactly the entries whose reader uses id.output, and a label has a %1
// exactly where the index kind is not None. Editors convert the stored integer to the unit their
// function takes: a gain of -350 is passed as -3.5 and a Q of 14 as 1.4. A null editor marks a
// kind that can be read but that apply leaves alone. Readers and editors are lambdas without
// captures, which lets the whole table be a compile-time constant.
constexpr std::array<ParameterDescription, kParameterCount> kDescriptions{{
    {Parameter::EqGain, "gain of band %1", U::Centidecibel, true, I::Band,
     [](const Id& id, const Mode& m) -> Value { return hasBand(id) ? m.equalizers[id.output][id.index].gain : 0; },
     [](const Id& id, const Value& v) { Equalizer::setGain({id.output}, id.index, number(v) / 100.0); }},
    {Parameter::EqFrequency, "frequency of band %1", U::Hertz, true, I::Band,
     [](const Id& id, const Mode& m) -> Value { return hasBand(id) ? m.equalizers[id.output][id.index].frequency : 0; },
     [](const Id& id, const Value& v) { Equalizer::setFrequency({id.output}, id.index, number(v)); }},
    {Parameter::EqQ, "Q of band %1", U::TenthQ, true, I::Band,
     [](const Id& id, const Mode& m) -> Value { return hasBand(id) ? m.equalizers[id.output][id.index].qValue : 0; },
     [](const Id& id, const Value& v) { Equalizer::setQValue({id.output}, id.index, number(v) / 10.0); }},
    {Parameter::EqValid, "band %1 in use", U::Switch, true, I::Band,
     [](const Id& id, const Mode& m) -> Value { return hasBand(id) ? m.equalizers[id.output][id.index].valid : 0; },
     nullptr},
    {Parameter::HighPassFrequency, "high-pass frequency", U::Hertz, true, I::None,
     [](const Id& id, const Mode& m) -> Value { return hasOutput(id) ? m.crossOvers[id.output].highFrequency : 0; },
     [](const Id& id, const Value& v) { CrossOver::setHighFrequency({id.output}, number(v)); }},
    {Parameter::HighPassSlope, "high-pass slope", U::Slope, true, I::None,
     [](const Id& id, const Mode& m) -> Value { return hasOutput(id) ? m.crossOvers[id.output].highSlope : 0; },
     [](const Id& id, const Value& v) { CrossOver::setHighSlope({id.output}, number(v)); }},
    {Parameter::LowPassFrequency, "low-pass frequency", U::Hertz, true, I::None,
     [](const Id& id, const Mode& m) -> Value { return hasOutput(id) ? m.crossOvers[id.output].lowFrequency : 0; },
     [](const Id& id, const Value& v) { CrossOver::setLowFrequency({id.output}, number(v)); }},
    {Parameter::LowPassSlope, "low-pass slope", U::Slope, true, I::None,
     [](const Id& id, const Mode& m) -> Value { return hasOutput(id) ? m.crossOvers[id.output].lowSlope : 0; },
     [](const Id& id, const Value& v) { CrossOver::setLowSlope({id.output}, number(v)); }},
    {Parameter::Volume, "volume", U::Centidecibel, true, I::None,
     [](const Id& id, const Mode& m) -> Value { return hasOutput(id) ? m.volumes[id.output] : 0; },
     [](const Id& id, const Value& v) { Volume::setOutput(id.output, truncatingArgument(number(v), 100.0)); }},
    {Parameter::Delay, "delay", U::DelayStep, true, I::None,
     [](const Id& id, const Mode& m) -> Value { return hasOutput(id) ? m.delays[id.output] : 0; },
     [](const Id& id, const Value& v) { Delay::set({id.output}, number(v) / 100.0); }},
    {Parameter::Phase, "phase", U::Polarity, true, I::None,
     [](const Id& id, const Mode& m) -> Value { return hasOutput(id) ? m.phases[id.output] : 0; },
     [](const Id& id, const Value& v) { Phase::set({id.output}, on(v)); }},
    {Parameter::MasterVolume, "master volume", U::Decibel, false, I::None,
     [](const Id&, const Mode& m) -> Value { return m.masterVolume; },
     [](const Id&, const Value& v) { Volume::setMaster(number(v)); }},
    {Parameter::RoutePercent, "share of %1", U::Percent, true, I::RouteInput,
     [](const Id& id, const Mode& m) -> Value {
         // The id's kind picks the matrix, its index the row and its output the column. For kind 3
         // the row is a mixing slot, which is how Mix::removeMix names the shares it clears.
         const auto rows = routeRows(m, id.kind);
         // The row bound is the size of this kind's own matrix, and both indexes are checked
         // before the cell is read.
         return inRange(id.index, rows.size()) && hasOutput(id) ? rows[id.index][id.output] : 0;
     },
     [](const Id& id, const Value& v) { Mix::setPercentage(id.kind, id.index, id.output, number(v)); }},
    {Parameter::InputPhase, "phase of %1", U::Polarity, false, I::RouteInput,
     [](const Id& id, const Mode& m) -> Value {
         const auto inputs = routeInputs(m, id.kind);
         // An input the kind does not have reads as 0, the value setPhase stores for a phase that
         // is not inverted.
         return inRange(id.index, inputs.size()) ? inputs[id.index].phase : 0;
     },
     [](const Id& id, const Value& v) { Mix::setPhase(id.kind, id.index, on(v)); }},
    {Parameter::MixSource, "source of mixing slot %1", U::MixSlotSource, false, I::Slot,
     [](const Id& id, const Mode& m) -> Value { return inRange(id.index, kMixSlotCount) ? m.mixSources[id.index] : 0; },
     [](const Id& id, const Value& v) { Mix::restoreMixSource(id.index, number(v)); }},
    {Parameter::NoiseOn, "noise gate %1", U::Switch, false, I::Gate,
     [](const Id& id, const Mode& m) -> Value { return hasGate(id) ? m.noises[id.index].isOn : 0; },
     [](const Id& id, const Value& v) { Noise::setOn(id.index, on(v)); }},
    {Parameter::NoiseStandby, "standby of noise gate %1", U::Switch, false, I::Gate,
     [](const Id& id, const Mode& m) -> Value { return hasGate(id) ? int(m.noises[id.index].standby) : 0; },
     [](const Id& id, const Value& v) { Noise::setStandby(id.index, on(v)); }},
    {Parameter::NoiseThreshold, "threshold of noise gate %1", U::Decibel, false, I::Gate,
     [](const Id& id, const Mode& m) -> Value { return hasGate(id) ? m.noises[id.index].value : 0; },
     [](const Id& id, const Value& v) { Noise::setValue(id.index, number(v)); }},
    {Parameter::NoiseTime, "time of noise gate %1", U::Second, false, I::Gate,
     [](const Id& id, const Mode& m) -> Value { return hasGate(id) ? m.noises[id.index].time : 0; },
     [](const Id& id, const Value& v) { Noise::setTime(id.index, number(v)); }},
    {Parameter::FrequencyMixOn, "frequency mixing", U::Switch, false, I::None,
     [](const Id&, const Mode& m) -> Value { return m.frequencyMix[0]; },
     [](const Id&, const Value& v) { FrequencyMix::turn(on(v)); }},
    {Parameter::FrequencyMixFront, "front mixing level", U::Level, false, I::None,
     [](const Id&, const Mode& m) -> Value { return m.frequencyMix[1]; },
     [](const Id&, const Value& v) { FrequencyMix::setFront(number(v)); }},
    {Parameter::FrequencyMixRear, "rear mixing level", U::Level, false, I::None,
     [](const Id&, const Mode& m) -> Value { return m.frequencyMix[2]; },
     [](const Id&, const Value& v) { FrequencyMix::setRear(number(v)); }},
    {Parameter::Mute, "mute", U::Muting, true, I::None,
     [](const Id& id, const Mode&) -> Value { return hasOutput(id) ? DataCenter::mutes[id.output] : 0; },
     [](const Id& id, const Value& v) { Mute::set(id.output, on(v)); }},
    {Parameter::Solo, "solo", U::Switch, true, I::None,
     [](const Id& id, const Mode&) -> Value { return hasOutput(id) ? int(DataCenter::solos[id.output]) : 0; },
     [](const Id& id, const Value& v) { Mute::restoreSolo(id.output, on(v)); }},
    {Parameter::Source, "input source", U::Source, false, I::None,
     [](const Id&, const Mode&) -> Value { return DataCenter::source; },
     [](const Id&, const Value& v) { Source::set(number(v)); }},
    {Parameter::BluetoothSlave, "Bluetooth slave mode", U::Switch, false, I::None,
     [](const Id&, const Mode&) -> Value { return int(DataCenter::bluetoothSlave); },
     [](const Id&, const Value& v) { Device::instance().setBluetoothSlave(on(v)); }},
    {Parameter::InputName, "name of input %1", U::Text, false, I::Input,
     [](const Id& id, const Mode&) -> Value {
         // The fallback is an empty string and not 0, so the result keeps the text type that apply
         // demands for this kind.
         return inRange(id.index, kOutputCount) ? Value(DataCenter::inputNames[id.index]) : std::string();
     },
     [](const Id& id, const Value& v) { Device::instance().restoreInputName(id.index, text(v)); }},
    {Parameter::OutputName, "name", U::Text, true, I::None,
     [](const Id& id, const Mode&) -> Value {
         // The fallback is text here too, for the same reason as with the input names.
         return hasOutput(id) ? Value(DataCenter::outputNames[id.output]) : std::string();
     },
     [](const Id& id, const Value& v) { Device::instance().restoreOutputName(id.output, text(v)); }},
    {Parameter::ActiveMode, "active mode", U::Mode, false, I::None,
     [](const Id&, const Mode&) -> Value { return DataCenter::activeIndex; }, nullptr},
    {Parameter::SavedModes, "stored modes", U::ModeSet, false, I::None,
     [](const Id&, const Mode&) -> Value { return DataCenter::savedModes; }, nullptr},
    {Parameter::ReserveFlag, "reserve switch %1", U::Switch, false, I::ReserveButton,
     [](const Id& id, const Mode&) -> Value {
         // The flag is read as 0 or 1, so it compares and prints like the other switches.
         return inRange(id.index, kReserveButtonCount) ? int(DataCenter::reserveFlags[id.index]) : 0;
     },
     nullptr},
}};

// Each entry sits at its kind's number, so find() is an index.
constexpr bool inKindOrder()
{
    for (std::size_t n = 0; n < kDescriptions.size(); ++n) {
        // The reader is tested as well as the position, because read() calls it without a null
        // check.
        if (static_cast<std::size_t>(kDescriptions[n].parameter) != n || kDescriptions[n].reader == nullptr)
            return false;
    }
    return true;
}
// An entry added or moved out of step with the enum stops the build here; otherwise find() would
// return the description of another kind.
static_assert(inKindOrder(), "one description per kind of Parameter, in the order of the kinds");

} // namespace

const ParameterDescription* ParameterDescription::find(Parameter parameter)
{
    const int n = static_cast<int>(parameter);
    // A number outside the table gives null, which both read and apply test for. The pointer
    // refers to the static table, so callers may keep it and never free it.
    return inRange(n, kDescriptions.size()) ? &kDescriptions[static_cast<std::size_t>(n)] : nullptr;
}

ParameterValue ParameterDescription::read(const ParameterId& id)
{
    // Gives the present value, since the working mode is where the editors write.
    return read(id, DataCenter::activeMode);
}

ParameterValue ParameterDescription::read(const ParameterId& id, const ModeModel& mode)
{
    const ParameterDescription* description = find(id.parameter);
    // The mode matters only for fields kept per mode. Mutes, solos, the source, Bluetooth slave
    // mode, names, the active and stored modes and the reserve switches come from DataCenter
    // whichever mode is passed. A kind without a description reads as the integer 0.
    return description != nullptr ? description->reader(id, mode) : ParameterValue(0);
}

void ParameterDescription::apply(const ParameterId& id, const ParameterValue& value)
{
    const ParameterDescription* description = find(id.parameter);
    // Kinds without an editor are skipped silently, so a step that includes one still has its
    // other fields applied.
    if (description == nullptr || description->editor == nullptr)
        return;
    // Text kinds take only strings and the rest only integers: a string for a volume, or a number
    // for a name, is dropped here before number() or text() could throw.
    if (std::holds_alternative<std::string>(value) != (description->unit == ParameterUnit::Text))
        return;
    // Mixing slots, solo flags and names go through restore functions, not the editors behind the
    // user's controls. Each field is put back on its own, so calling Mute::setSolo for a solo flag
    // would also change the mutes of other outputs, which have values of their own to return to.
    description->editor(id, value);
}

} // namespace korvell
