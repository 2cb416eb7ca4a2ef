// Feeds arbitrary bytes to the preset loader as the console loads a file:
// decode, check, apply to the store. A refused image must leave the store
// exactly as it was; an accepted one must survive saving and loading again
// unchanged, and its import slices must build.

#include "core/preset/config.h"
#include "core/preset/config6.h"
#include "core/preset/preset_codec.h"
#include "core/protocol/v2/import_message.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <cstddef>
#include <cstdint>

using namespace korvell;

namespace {

struct Store {
    std::array<ModeModel, kModeCount> modes;
    ModeModel activeMode;
    int activeIndex;
    int source;
    bool bluetoothSlave;
    int savedModes;
    std::array<std::string, kOutputCount> inputNames;
    std::array<std::string, kOutputCount> outputNames;
    std::array<int, kOutputCount> eqValidNumbers;

    static Store take()
    {
        return {DataCenter::modes,          DataCenter::activeMode, DataCenter::activeIndex,
                DataCenter::source,         DataCenter::bluetoothSlave, DataCenter::savedModes,
                DataCenter::inputNames,     DataCenter::outputNames, DataCenter::eqValidNumbers};
    }
    bool operator==(const Store&) const = default;
};

// A store that differs from the defaults, so that a partial load would show.
void prepareStore()
{
    DataCenter::restoreDefaults();
    for (int m = 0; m < kModeCount; ++m) {
        DataCenter::modes[m].volumes[m] = -125 * (m + 1);
        DataCenter::modes[m].highInputs[m].disabled = 1;
        DataCenter::modes[m].mixSources[m] = kMixSlotFree;
    }
    DataCenter::selectMode(2);
    DataCenter::activeMode.delays[0] = 77; // an edit not yet stored
    DataCenter::source = 4;
    DataCenter::inputNames[0] = "Keep";
    DataCenter::eqValidNumbers.fill(20);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setConsoleSink([](std::string_view) {}); // the loader's console lines
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    prepareStore();
    const Store before = Store::take();
    const Bytes image(data, data + size);
    if (!Config::loadImage(image)) {
        if (!(Store::take() == before))
            __builtin_trap(); // a refused file changed the store
        return 0;
    }

    // Saved and loaded again, the store comes back field for field.
    const Store loaded = Store::take();
    const Bytes saved = Config6::image();
    if (!Config::loadImage(saved))
        __builtin_trap(); // the console cannot read what it wrote
    if (!(Store::take() == loaded))
        __builtin_trap();
    if (Config6::image() != saved)
        __builtin_trap();

    // Everything loaded goes to the DSP without wrapping or overrunning a field.
    const DeviceParameterSet stored = DeviceParameterSet::storedValues();
    for (int slice = 0; slice < ImportMessage::kSliceCount; ++slice)
        if (ImportMessage(slice, stored).data().empty())
            __builtin_trap();
    return 0;
}
