/*
 * Copies the device's parameters between the static store and a free-standing value, field by
 * field. fromStore builds on storedValues and then puts the working set into the active slot,
 * while writeToStore goes the other way. The copies are by value, so a later edit in the store
 * does not reach a set already taken.
 */
#include "core/store/device_parameter_set.h"

#include "core/store/data_center.h"

namespace korvell {

DeviceParameterSet DeviceParameterSet::storedValues()
{
    DeviceParameterSet set;
    set.modes = DataCenter::modes;
    set.activeIndex = DataCenter::activeIndex;
    set.savedModes = DataCenter::savedModes;
    set.source = DataCenter::source;
    set.bluetoothSlave = DataCenter::bluetoothSlave;
    set.mutes = DataCenter::mutes;
    set.inputNames = DataCenter::inputNames;
    set.outputNames = DataCenter::outputNames;
    set.reserveFlags = DataCenter::reserveFlags;
    set.protocolVersion = DataCenter::protocolVersion;
    set.routingEnabled = DataCenter::routingEnabled;
    set.forceLinked = DataCenter::forceLinked;
    set.activatedAt = DataCenter::activatedAt;
    set.tests = DataCenter::tests;
    set.masks = DataCenter::masks;
    set.eqBandCount = DataCenter::eqBandCount;
    set.eqValidNumbers = DataCenter::eqValidNumbers;
    return set;
}

DeviceParameterSet DeviceParameterSet::fromStore()
{
    DeviceParameterSet set = storedValues();
    // The index subscripts an array, so it is checked first: with activeIndex 2 only modes[2] is
    // replaced, with 6 the stored sets come back unchanged.
    if (set.activeIndex >= 0 && set.activeIndex < kModeCount)
        set.modes[set.activeIndex] = DataCenter::activeMode;
    return set;
}

void DeviceParameterSet::writeToStore() const
{
    // activeIndex and activeMode keep their old values here, so until the caller selects a mode
    // the working set may differ from its new slot.
    DataCenter::modes = modes;
    DataCenter::savedModes = savedModes;
    DataCenter::source = source;
    DataCenter::bluetoothSlave = bluetoothSlave;
    DataCenter::mutes = mutes;
    DataCenter::inputNames = inputNames;
    DataCenter::outputNames = outputNames;
    DataCenter::reserveFlags = reserveFlags;
    DataCenter::protocolVersion = protocolVersion;
    DataCenter::routingEnabled = routingEnabled;
    DataCenter::forceLinked = forceLinked;
    DataCenter::activatedAt = activatedAt;
    DataCenter::tests = tests;
    DataCenter::masks = masks;
    DataCenter::eqBandCount = eqBandCount;
    DataCenter::eqValidNumbers = eqValidNumbers;
}

} // namespace korvell
