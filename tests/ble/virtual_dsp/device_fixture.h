/*
 * Gives each test a virtual DSP whose timing is under the test's control. A test calls make(),
 * writes host frames through write(), runs the scheduled work with settle() and then reads the
 * device's state or its collected notifications. The device must exist before write() is called,
 * because the pointer is not checked.
 */
#pragma once

#include "ble/virtual_dsp/virtual_dsp.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"
#include "host_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace korvell {

// A connected virtual DSP on a ManualClock whose notifications are collected.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override { Scheduler::setCurrent(&clock); }
    void TearDown() override
    {
        // The device goes first, while its scheduler is still current and the members its handlers
        // use still exist.
        dsp.reset();
        Scheduler::setCurrent(nullptr);
    }

    VirtualDsp& make(VirtualDspSettings settings = {}, VirtualDspState state = {})
    {
        dsp = std::make_unique<VirtualDsp>(std::move(settings), std::move(state));
        // The handlers are in place before the link comes up, so nothing sent while connecting is
        // missed.
        dsp->setNotifyHandler([this](const Bytes& piece) {
            notifications.push_back(piece);
            notifiedAt.push_back(clock.now());
        });
        dsp->setLinkDropHandler([this] { ++linkDrops; });
        dsp->linkUp();
        dsp->setNotificationsEnabled(true);
        return *dsp;
    }

    // Writes a frame as the host's transport does, in 20-byte pieces.
    void write(const Bytes& frame)
    {
        for (const Bytes& piece : host_bytes::pieces(frame))
            dsp->write(piece);
    }
    void settle() { clock.runUntilIdle(); }

    Bytes stream() const
    {
        Bytes all;
        for (const Bytes& piece : notifications)
            all.insert(all.end(), piece.begin(), piece.end());
        return all;
    }
    std::vector<host_bytes::DeviceFrame> frames() const { return host_bytes::deviceFrames(stream()); }
    void clearOutput()
    {
        notifications.clear();
        notifiedAt.clear();
    }

    // InitMessage: 1, year 2024, 5, 17, 09:30:00.
    static Bytes greeting() { return host_bytes::v1(247, {1, 0x07, 0xE8, 5, 17, 9, 30, 0}); }
    // AuthenticateMessage: 1, password (32-bit), 1, 0, 0, 0.
    static Bytes authentication(std::uint32_t pin)
    {
        // The password goes out high byte first: 0x01020304 becomes 1, 2, 3, 4.
        return host_bytes::v1(240, {1, static_cast<std::uint8_t>(pin >> 24), static_cast<std::uint8_t>(pin >> 16),
                                    static_cast<std::uint8_t>(pin >> 8), static_cast<std::uint8_t>(pin), 1, 0, 0, 0});
    }

    // Greets a device without a password and lets its welcome finish.
    void connectAccepted()
    {
        write(greeting());
        settle();
        // A failed ASSERT leaves only this function, so the calling test goes on with its output
        // not cleared.
        ASSERT_TRUE(dsp->passwordAccepted());
        clearOutput();
    }

    ConsoleCapture console;
    ManualClock clock;
    std::unique_ptr<VirtualDsp> dsp;
    std::vector<Bytes> notifications;
    // Runs parallel to notifications: entry i is the clock time at which piece i arrived.
    std::vector<std::chrono::milliseconds> notifiedAt;
    int linkDrops = 0;
};

} // namespace korvell
