/*
 * Lists where the console's parameter set and the device's differ. The modes are walked first and
 * then the device-wide values, and a Collector appends one entry for each mismatch, so the result
 * follows the order of the walk and is empty when both sides agree. Mode values are read by id
 * through ParameterDescription, which lets one path serve every mode parameter, while device-wide
 * values are passed in directly. The device's protocol version decides whether mixing values and
 * reserve flags take part.
 */
#include "core/compare/parameter_comparison.h"

#include "core/models/parameter_description.h"
#include "core/protocol/v2/mode_record.h"

namespace korvell {

namespace {

constexpr int kCentibelsPerStep = 25;

struct RouteKind {
    int kind;
    int inputs;
};
constexpr RouteKind kHighRoutes{0, kHighInputCount};
constexpr RouteKind kLowRoutes{1, kLowInputCount};
constexpr RouteKind kDigitRoutes{2, kDigitInputCount};
constexpr RouteKind kMixRoutes{3, kMixSlotCount};

// What the DSP can hold of a value: volumes and gains travel in 0.25 dB steps.
ParameterValue asHeld(const ParameterId& id, ParameterValue value)
{
    if (id.parameter != Parameter::Volume && id.parameter != Parameter::EqGain)
        return value;
    // Reduces the value to a whole number of steps and back: 8 steps give 200, 9 give 225. Values
    // that share a step compare equal, so a finer console value is not reported as a difference
    // when the device holds its nearest equivalent.
    return ModeRecord::quarterDecibelSteps(std::get<int>(value)) * kCentibelsPerStep;
}

class Collector {
public:
    explicit Collector(std::vector<ParameterDifference>& out) : _out(out) {}

    void mode(int index, const ModeModel& console, const ModeModel& device, const ParameterId& id)
    {
        const ParameterValue mine = ParameterDescription::read(id, console);
        const ParameterValue theirs = ParameterDescription::read(id, device);
        // Only the test uses the held values; the entry keeps both values as they were read,
        // before any reduction to steps.
        if (asHeld(id, mine) != asHeld(id, theirs))
            _out.push_back(ParameterDifference{index, id, mine, theirs});
    }

    void device(const ParameterId& id, ParameterValue mine, ParameterValue theirs)
    {
        // Device-wide values are compared exactly, and index -1 in the entry marks that no mode
        // memory is meant.
        if (mine != theirs)
            _out.push_back(ParameterDifference{-1, id, std::move(mine), std::move(theirs)});
    }

private:
    std::vector<ParameterDifference>& _out;
};

void compareMode(Collector& collect, int index, const ModeModel& console, const ModeModel& device, bool mixing)
{
    const auto field = [&](const ParameterId& id) { collect.mode(index, console, device, id); };
    std::vector<RouteKind> kinds{kHighRoutes, kLowRoutes, kDigitRoutes};
    // Leaving the mix kind out here removes it from both loops over kinds below, the route
    // percentages and the input phases.
    if (mixing)
        kinds.push_back(kMixRoutes);

    for (int o = 0; o < kOutputCount; ++o) {
        for (Parameter p : {Parameter::Volume, Parameter::Delay, Parameter::Phase, Parameter::HighPassFrequency,
                            Parameter::HighPassSlope, Parameter::LowPassFrequency, Parameter::LowPassSlope})
            field(ParameterId{p, o});
        for (int band = 0; band < kBandCount; ++band) {
            for (Parameter p : {Parameter::EqGain, Parameter::EqFrequency, Parameter::EqQ, Parameter::EqValid})
                field(ParameterId{p, o, band});
        }
        for (const RouteKind& kind : kinds) {
            for (int input = 0; input < kind.inputs; ++input)
                field(ParameterId{Parameter::RoutePercent, o, input, kind.kind});
        }
    }

    field(ParameterId{Parameter::MasterVolume});
    for (const RouteKind& kind : kinds) {
        // The -1 fills the output position, since these phases belong to an input alone; the kind
        // tells apart equal input numbers of different routes.
        for (int input = 0; input < kind.inputs; ++input)
            field(ParameterId{Parameter::InputPhase, -1, input, kind.kind});
    }
    if (mixing) {
        for (int slot = 0; slot < kMixSlotCount; ++slot)
            field(ParameterId{Parameter::MixSource, -1, slot});
    }
    for (int gate = 0; gate < kNoiseCount; ++gate) {
        for (Parameter p : {Parameter::NoiseOn, Parameter::NoiseStandby, Parameter::NoiseThreshold, Parameter::NoiseTime})
            field(ParameterId{p, -1, gate});
    }
    for (Parameter p : {Parameter::FrequencyMixOn, Parameter::FrequencyMixFront, Parameter::FrequencyMixRear})
        field(ParameterId{p});
}

} // namespace

std::vector<ParameterDifference> ParameterComparison::compare(const DeviceParameterSet& console,
                                                              const DeviceParameterSet& device)
{
    std::vector<ParameterDifference> differences;
    Collector collect(differences);
    // The device's version decides, so mix values in the console's set are not compared when the
    // device's version has no mixing.
    const bool mixing = ModeRecord::hasMixing(device.protocolVersion);
    // Each memory is compared whether or not savedModes marks it as stored.
    for (int mode = 0; mode < kModeCount; ++mode)
        compareMode(collect, mode, console.modes[mode], device.modes[mode], mixing);

    collect.device(ParameterId{Parameter::ActiveMode}, console.activeIndex, device.activeIndex);
    collect.device(ParameterId{Parameter::Source}, console.source, device.source);
    collect.device(ParameterId{Parameter::BluetoothSlave}, int(console.bluetoothSlave), int(device.bluetoothSlave));
    collect.device(ParameterId{Parameter::SavedModes}, console.savedModes, device.savedModes);
    for (int o = 0; o < kOutputCount; ++o)
        collect.device(ParameterId{Parameter::Mute, o}, console.mutes[o], device.mutes[o]);
    for (int i = 0; i < kOutputCount; ++i)
        collect.device(ParameterId{Parameter::InputName, -1, i}, console.inputNames[i], device.inputNames[i]);
    for (int o = 0; o < kOutputCount; ++o)
        collect.device(ParameterId{Parameter::OutputName, o}, console.outputNames[o], device.outputNames[o]);
    if (mixing) {
        for (int b = 0; b < kReserveButtonCount; ++b)
            collect.device(ParameterId{Parameter::ReserveFlag, -1, b}, int(console.reserveFlags[b]),
                           int(device.reserveFlags[b]));
    }
    return differences;
}

} // namespace korvell
