#pragma once

#include "core/store/mode_model.h"
#include "core/store/parameter_id.h"

namespace korvell {

// How a value of a kind reads to the installer: the number's scale and unit,
// or the words it stands for.
enum class ParameterUnit {
    Centidecibel, // 0.01 dB
    Decibel,
    Hertz,
    TenthQ,    // Q x 10
    DelayStep, // 0.02 ms
    Second,
    Percent,
    Level,         // a bare signed number
    Polarity,      // 1 = inverted
    Muting,        // 1 = muted
    Switch,        // 0/1
    Slope,         // dB/oct, 0 = off
    Source,        // input source number
    Mode,          // mode index
    MixSlotSource, // an input, or kMixSlotFree
    ModeSet,       // bit n = mode n + 1
    Text,
};

// What the index of an address counts, which is also what a name numbers.
enum class ParameterIndex {
    None,
    Band,
    Input,
    RouteInput, // an input of the route kind the address names
    Slot,
    Gate,
    ReserveButton,
};

// Everything the console knows of one kind of value: where it is read from a
// parameter set, which editor operation sets it (so undo, redo and restores
// behave as the installer's own edit), what it is called and in which unit it
// reads. One entry per kind; nothing else lists the kinds.
struct ParameterDescription {
    using Reader = ParameterValue (*)(const ParameterId& id, const ModeModel& mode);
    using Editor = void (*)(const ParameterId& id, const ParameterValue& value);

    Parameter parameter;
    // The English name, which is also the key of its translations; "%1" stands
    // for what the index counts (the band number, the route's input …).
    const char* name;
    ParameterUnit unit;
    bool perOutput;
    ParameterIndex index;
    // Mode fields from the given set, device-wide values from the store. An
    // address that names nothing reads as 0 (or "" for text).
    Reader reader;
    // Null for values no editor changes alone (a band's valid flag, the active
    // mode, the stored modes, reserve flags): recorded with others, never set alone.
    Editor editor;

    // The description of a kind, or null for a number that is no kind.
    static const ParameterDescription* find(Parameter parameter);

    // One addressed value of the working set (and the store's device-wide values).
    static ParameterValue read(const ParameterId& id);
    static ParameterValue read(const ParameterId& id, const ModeModel& mode);
    // Sets one addressed value through its editor, so the store, the notifiers
    // and the commands to the DSP (with their debounce) behave exactly as for
    // the installer's edit. Values in store units; a value of the wrong type or
    // of a kind without editor is ignored.
    static void apply(const ParameterId& id, const ParameterValue& value);
};

} // namespace korvell
