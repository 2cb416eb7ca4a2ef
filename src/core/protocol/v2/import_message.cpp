/*
 * Composes a whole import slice at construction: code, slice number, then the record bytes written
 * by ModeRecord or DeviceRecord.
 */
#include "core/protocol/v2/import_message.h"

#include "core/protocol/v2/device_record.h"
#include "core/protocol/v2/mode_record.h"

#include <stdexcept>
#include <string>

namespace korvell {

namespace {
int checkedSlice(int slice)
{
    if (slice < 0 || slice >= ImportMessage::kSliceCount)
        throw std::out_of_range("import slice out of range: " + std::to_string(slice));
    return slice;
}
} // namespace

// Members are initialised in declaration order, so slice must stay declared before _payload:
// checkedSlice() then throws before a bad index can reach set.modes.
ImportMessage::ImportMessage(int slice, const DeviceParameterSet& set)
    : MessageV2(kCode), slice(checkedSlice(slice)),
      _payload(slice < kModeSliceCount ? modeSlice(slice, set) : deviceSlice(slice, set))
{
}

Bytes ImportMessage::modeSlice(int slice, const DeviceParameterSet& set)
{
    // The record's size varies with the protocol version, so size() and encode() must get the same
    // one.
    ByteWriter writer(kRecordOffset + ModeRecord::size(set.protocolVersion));
    writer.byte(kCode);
    writer.byte(slice);
    ModeRecord::encode(writer, set.modes[static_cast<std::size_t>(slice)], slice, set.protocolVersion);
    return std::move(writer).result();
}

// Slices 6 and 7 carry the same record and differ only in the slice byte.
Bytes ImportMessage::deviceSlice(int slice, const DeviceParameterSet& set)
{
    ByteWriter writer(kRecordOffset + DeviceRecord::kSize);
    writer.byte(kCode);
    writer.byte(slice);
    DeviceRecord::encode(writer, set);
    return std::move(writer).result();
}

} // namespace korvell
