/*
 * Takes the message's value from DataCenter::source at each call.
 */
#include "core/protocol/message/source_message.h"

#include "core/store/data_center.h"

namespace korvell {

int SourceMessage::value() const { return DataCenter::source; }

} // namespace korvell
