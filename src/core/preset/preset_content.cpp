/*
 * Copies preset values by plain assignment between DataCenter and a PresetContent, without
 * checking them in either direction. The two functions are not mirror images: fromStore also takes
 * eqValidNumbers and sets the version, while applyToStore writes neither back.
 */
#include "core/preset/preset_content.h"

#include "core/store/data_center.h"

namespace korvell {

PresetContent PresetContent::fromStore()
{
    PresetContent content;
    content.version = 6;
    content.eqValidNumbers = DataCenter::eqValidNumbers;
    content.modes = DataCenter::modes;
    content.source = DataCenter::source;
    content.bluetoothSlave = DataCenter::bluetoothSlave;
    content.savedModes = DataCenter::savedModes;
    content.inputNames = DataCenter::inputNames;
    content.outputNames = DataCenter::outputNames;
    return content;
}

void PresetContent::applyToStore() const
{
    DataCenter::modes = modes;
    DataCenter::source = source;
    DataCenter::bluetoothSlave = bluetoothSlave;
    DataCenter::savedModes = savedModes;
    DataCenter::inputNames = inputNames;
    DataCenter::outputNames = outputNames;
}

} // namespace korvell
