/*
 * Converts the device-wide settings to and from their byte record. Both directions walk the fields
 * in the same order without using the offsets, so a field added or moved in one must change in the
 * other and in the layout constants.
 */
#include "core/protocol/v2/device_record.h"

#include <array>
#include <string>

namespace korvell {

namespace {

// Names before a faulty field are already replaced when this returns false; that entry and the
// later ones keep their values.
bool readNames(ByteReader& reader, std::array<std::string, kOutputCount>& names, const std::string& kind)
{
    for (int i = 0; i < kOutputCount; ++i) {
        const std::string fieldName = kind + " name " + std::to_string(i);
        const auto field = reader.take(NameField::kChannelNameSize, fieldName);
        if (!field)
            return false;
        auto name = NameField::read(*field);
        if (!name) {
            // The bytes were present, so take() set no error; fail() records one for the caller to
            // report.
            reader.fail(fieldName + " is not UTF-8");
            return false;
        }
        names[i] = std::move(*name);
    }
    return true;
}

} // namespace

void DeviceRecord::encode(ByteWriter& writer, const DeviceParameterSet& set)
{
    writer.unsignedByte(set.source);
    writer.byte(set.bluetoothSlave ? 1 : 0);
    writer.unsignedByte(set.savedModes);
    for (const std::string& name : set.inputNames)
        NameField::write(writer, name);
    for (const std::string& name : set.outputNames)
        NameField::write(writer, name);
}

bool DeviceRecord::decode(ByteReader& reader, DeviceParameterSet& set)
{
    const auto source = reader.byte("source");
    if (!source)
        return false;
    set.source = *source;
    const auto slave = reader.byte("Bluetooth slave mode");
    if (!slave)
        return false;
    set.bluetoothSlave = *slave != 0;
    const auto savedModes = reader.byte("saved modes");
    if (!savedModes)
        return false;
    set.savedModes = *savedModes;
    return readNames(reader, set.inputNames, "input") && readNames(reader, set.outputNames, "output");
}

} // namespace korvell
