#include "core/protocol/v1/rename_message.h"

#include "core/protocol/name_field.h"
#include "core/store/data_center.h"

namespace korvell {

Bytes RenameMessage::payload() const
{
    const auto& names = kind == kInputKind ? DataCenter::inputNames : DataCenter::outputNames;
    ByteWriter writer(payloadLength());
    writer.byte(kind);
    writer.byte(index);
    NameField::write(writer, names.at(index));
    return std::move(writer).result();
}

} // namespace korvell
