/*
 * Supplies the source from DataCenter at the time of the call.
 */
#include "core/protocol/v1/source_message.h"

#include "core/store/data_center.h"

namespace korvell {

int SourceMessage::value() const { return DataCenter::source; }

} // namespace korvell
