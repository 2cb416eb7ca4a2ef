#pragma once

#include "core/util/console_capture.h"
#include "support/core/host_fixture.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace korvell {

// A connected fake DSP on the manual clock, for watching what the editors put
// on the wire and when.
class EditorFixture : public HostFixture {
protected:
    struct SentFrame {
        std::uint8_t code = 0;
        Bytes payload;
        std::chrono::milliseconds at{0}; // when its first piece was written, since the start
    };

    void SetUp() override;

    // Every frame written since connecting, in order.
    std::vector<SentFrame> sent() const;
    // The codes of sent(), in order.
    std::vector<int> sentCodes() const;
    // Time since the test started (after connecting).
    std::chrono::milliseconds elapsed() const { return clock.now() - _start; }
    void advanceTo(std::chrono::milliseconds sinceStart) { clock.advanceTo(_start + sinceStart); }

private:
    std::chrono::milliseconds _start{0};
    ConsoleCapture _quiet; // the send path logs every frame
};

} // namespace korvell
