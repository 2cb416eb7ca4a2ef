#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: the link to the DSP, download progress, identity, names and reserve buttons.
class Device : public StateNotifier<Device> {
    friend class StateNotifier<Device>;

public:
    // The frame layer reports how much of the download frame has arrived: sets
    // DataCenter::initProgress to received / total, notifies, and when the frame
    // is complete (received == total) publishes "kite-topic-init-finished" 0.
    static void setInitProgress(int total, int received);

private:
    Device() = default;
};

} // namespace korvell
