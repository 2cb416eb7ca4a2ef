/*
 * Copies modes between the stored slots and the working copy, activeMode, and resets the store in
 * two depths: reset() for the sound settings, restoreDefaults() also for names, device identity
 * and link state.
 */
#include "core/store/data_center.h"

#include "core/store/device_baseline.h"

#include <stdexcept>

namespace korvell {

namespace {
void checkModeIndex(int index)
{
    if (index < 0 || index >= kModeCount)
        throw std::out_of_range("mode index out of range: " + std::to_string(index));
}
} // namespace

void DataCenter::selectMode(int index, bool save)
{
    // Checked before the first write, so a bad index throws and leaves the store unchanged.
    checkModeIndex(index);
    // Saving comes first, while activeIndex still names the old slot; a moment later its edits
    // would be overwritten.
    if (save)
        modes[activeIndex] = ModeModel::from(activeMode);
    activeMode = ModeModel::from(modes[index]);
    activeIndex = index;
}

void DataCenter::saveModeTo(int index)
{
    checkModeIndex(index);
    modes[index] = ModeModel::from(activeMode);
}

// Leaves the link flag and the identity alone, so a connected DSP still counts as connected.
void DataCenter::reset()
{
    for (auto& mode : modes)
        mode = ModeModel();
    source = 0;
    mutes.fill(0);
    tests.fill(0);
    selectMode(0);
}

void DataCenter::restoreDefaults()
{
    for (auto& mode : modes)
        mode = ModeModel();
    activeMode = ModeModel();
    activeIndex = 0;
    savedModes = 0;
    source = 0;
    bluetoothSlave = false;
    mutes.fill(0);
    solos.fill(false);
    mutesBeforeSolo.fill(0);
    tests.fill(0);
    inputNames.fill("");
    outputNames.fill("");
    reserveButtons.fill("");
    reserveFlags.fill(false);
    masks = store_defaults::masks();
    eqValidNumbers = store_defaults::validNumbers();
    eqBandCount = 0;
    routingEnabled = false;
    forceLinked = false;
    protocolVersion = 0;
    model.clear();
    firmware.clear();
    activatedAt.reset();
    connected = false;
    downloaded = false;
    downloadProgress = 0.0;
    DeviceBaseline::reset();
}

} // namespace korvell
