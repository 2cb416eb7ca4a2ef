/*
 * Forwards each read straight to DataCenter without a cache, so a caller sees the value of the
 * moment and has to ask again after a change.
 */
#include "core/session/parameter_view.h"

#include "core/store/data_center.h"

namespace korvell {

bool ParameterView::connected() { return DataCenter::connected; }

bool ParameterView::downloaded() { return DataCenter::downloaded; }

double ParameterView::downloadProgress() { return DataCenter::downloadProgress; }

const std::string& ParameterView::model() { return DataCenter::model; }

const std::string& ParameterView::firmware() { return DataCenter::firmware; }

int ParameterView::protocolVersion() { return DataCenter::protocolVersion; }

bool ParameterView::routingEnabled() { return DataCenter::routingEnabled; }

bool ParameterView::forceLinked() { return DataCenter::forceLinked; }

int ParameterView::activeIndex() { return DataCenter::activeIndex; }

int ParameterView::savedModes() { return DataCenter::savedModes; }

// With savedModes 5 (binary 101), index 2 gives true and index 1 false. The range test comes first
// because shifting by a negative count is undefined.
bool ParameterView::modeSaved(int index)
{
    return index >= 0 && index < kModeCount && ((DataCenter::savedModes >> index) & 1) != 0;
}

bool ParameterView::bluetoothSlave() { return DataCenter::bluetoothSlave; }

int ParameterView::source() { return DataCenter::source; }

// A reference into the live store: later edits show through it, so copy it to keep a snapshot.
const ModeModel& ParameterView::workingMode() { return DataCenter::activeMode; }

} // namespace korvell
