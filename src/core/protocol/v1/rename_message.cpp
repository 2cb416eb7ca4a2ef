/*
 * Writes kind and index, then lets NameField lay out the text after them.
 */
#include "core/protocol/v1/rename_message.h"

#include "core/protocol/name_field.h"

namespace korvell {

Bytes RenameMessage::payload() const
{
    ByteWriter writer(payloadLength());
    writer.byte(kind);
    writer.byte(index);
    NameField::write(writer, text);
    return std::move(writer).result();
}

} // namespace korvell
