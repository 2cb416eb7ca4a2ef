#include "core/protocol/v2/import_message.h"

#include "core/protocol/v2/device_record.h"
#include "core/protocol/v2/mode_record.h"
#include "core/store/data_center.h"

#include <stdexcept>
#include <string>

namespace korvell {

ImportMessage::ImportMessage(int slice) : MessageV2(kCode), slice(slice)
{
    if (slice < 0 || slice >= kSliceCount)
        throw std::out_of_range("import slice out of range: " + std::to_string(slice));
}

Bytes ImportMessage::payload() const
{
    if (!_cachedPayload)
        _cachedPayload = slice < kModeSliceCount ? createSlice1(slice) : createSlice2(slice);
    return *_cachedPayload;
}

Bytes ImportMessage::createSlice1(int modeSlice) const
{
    const int protocolVersion = DataCenter::protocolVersion;
    ByteWriter writer(kRecordOffset + ModeRecord::size(protocolVersion));
    writer.byte(kCode);
    writer.byte(modeSlice);
    ModeRecord::encode(writer, DataCenter::modes[modeSlice], modeSlice, protocolVersion);
    return std::move(writer).result();
}

Bytes ImportMessage::createSlice2(int deviceSlice) const
{
    ByteWriter writer(kRecordOffset + DeviceRecord::kSize);
    writer.byte(kCode);
    writer.byte(deviceSlice);
    DeviceRecord::encode(writer);
    return std::move(writer).result();
}

} // namespace korvell
