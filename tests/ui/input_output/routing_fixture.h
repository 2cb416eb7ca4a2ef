#pragma once

#include "drag_driver.h"

#include "core/models/selection.h"
#include "core/store/data_center.h"
#include "core/util/bytes.h"
#include "core/util/manual_clock.h"
#include "support/core/recording_communicator.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace korvell::testing {

// A routing panel or page shown in a window of its own, on a manual clock, with
// every frame it sends recorded and every drag it starts run by the driver.
class RoutingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataCenter::restoreDefaults();
        Selection::reset();
        DataCenter::routingEnabled = true;
        Scheduler::setCurrent(&clock);
    }

    void TearDown() override
    {
        window.reset();
        // Debounced sends still pending go out now, before the clock goes away.
        clock.runUntilIdle();
        Scheduler::setCurrent(nullptr);
        DataCenter::restoreDefaults();
        Selection::reset();
    }

    template <typename Widget>
    Widget* show()
    {
        window = std::make_unique<QWidget>();
        auto* widget = new Widget(window.get());
        widget->resize(1280, 420);
        window->resize(1280, 420);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return widget;
    }

    void settle() { clock.advance(std::chrono::milliseconds(150)); }

    // The payloads of the frames sent with code, in order.
    std::vector<Bytes> sent(std::uint8_t code) const
    {
        std::vector<Bytes> payloads;
        for (const auto& frame : wire.sent)
            if (frame.frame.size() >= 4 && frame.frame[1] == code)
                payloads.emplace_back(frame.frame.begin() + 3, frame.frame.end() - 1);
        return payloads;
    }

    ManualClock clock;
    RecordingCommunicator wire;
    DragDriver driver;
    std::unique_ptr<QWidget> window;
};

} // namespace korvell::testing
