/*
 * Takes the output's phase from the active mode in DataCenter.
 */
#include "core/protocol/v1/phase_message.h"

#include "core/store/data_center.h"

namespace korvell {

int PhaseMessage::value() const { return DataCenter::activeMode.phases.at(channel); }

} // namespace korvell
