#pragma once

#include "core/bus/topic_subscription.h"

#include <chrono>
#include <functional>
#include <memory>

namespace korvell {

// IMPORT: writes the store into the DSP in eight slices. Slice 0 goes out at
// start(); each acknowledgement of the DSP ("kite-topic-import") sends the next
// slice, so the DSP never gets a slice before it has taken the one before. The
// seventh acknowledgement sends slice 7 and completes the import (the last slice
// is not acknowledged), after which every screen is redrawn. stop() ends it
// wherever it is: later acknowledgements send nothing.
class ImportSequence : public std::enable_shared_from_this<ImportSequence> {
public:
    static constexpr int kSliceCount = 8;
    static constexpr int kAcknowledgements = kSliceCount - 1;
    // The transport writes one piece per pause.
    static const std::chrono::milliseconds kPiecePause;

    // Called after each acknowledgement with the count so far, once the next
    // slice is on its way; kAcknowledgements means complete.
    using Progress = std::function<void(int acknowledged)>;

    explicit ImportSequence(Progress onAcknowledged);

    // The pieces slice takes on the link (0 for a slice outside 0..7).
    static int pieces(int slice);

    void start();
    void stop();
    int acknowledged() const { return _acknowledged; }
    bool complete() const { return _acknowledged == kAcknowledgements; }

private:
    void _onAcknowledged();
    static void _sendSlice(int slice);

    Progress _onAcknowledgedCallback;
    TopicSubscription _acknowledgement;
    int _acknowledged = 0;
};

} // namespace korvell
