#pragma once

#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/util/bytes.h"
#include "core/util/local_clock.h"

#include "support/core/recording_communicator.h"

#include <gtest/gtest.h>

#include <string_view>

namespace korvell {

// Bytes from hexadecimal text; blanks between bytes are ignored.
inline Bytes fromHex(std::string_view text)
{
    Bytes bytes;
    int high = -1;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

// A clean store, an empty receive buffer and a recording transport for every test.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataCenter::restoreDefaults();
        MessageCenter::clearBuffer();
    }
    void TearDown() override
    {
        MessageCenter::clearBuffer();
        LocalClock::setFixed(std::nullopt);
        DataCenter::restoreDefaults();
    }

    RecordingCommunicator transport;
};

} // namespace korvell
