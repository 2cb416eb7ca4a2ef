#pragma once

#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/protocol/v1/message.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/bytes.h"
#include "core/util/local_clock.h"

#include "support/core/fuzz_seeds.h"
#include "support/core/recording_communicator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The parts one after the other, as one notification.
inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A version-1 device frame: 0xEF, code, length, payload, checksum.
inline Bytes deviceFrame(std::uint8_t code, const Bytes& payload)
{
    Bytes frame{Message::kDeviceStart, code, static_cast<std::uint8_t>(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(Message::checksum(payload));
    fuzz_seeds::keepReceived(frame);
    return frame;
}

// A version-2 frame around payload (which starts with the version-2 code).
inline Bytes frameV2(const Bytes& payload)
{
    const std::size_t body = payload.size() + 1;
    Bytes frame{0xFA, static_cast<std::uint8_t>(body >> 8), static_cast<std::uint8_t>(body & 0xFF)};
    frame.push_back(Message::checksum(frame));
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(Message::checksum(payload));
    fuzz_seeds::keepVersion2Payload(payload);
    return frame;
}

// Every event of the system's topics, in publishing order.
class TopicRecorder {
public:
    using Event = std::pair<std::string, int>;

    TopicRecorder()
    {
        for (const char* topic : {topics::kConnection, topics::kAuthenticate, topics::kDownloadStarted,
                                  topics::kDownloadFinished, topics::kImport, topics::kDataUpdated,
                                  topics::kDownloadFailed}) {
            _subscriptions.emplace_back(topic, [this, topic](int payload) { events.emplace_back(topic, payload); });
        }
    }

    std::vector<Event> events;

private:
    std::vector<TopicSubscription> _subscriptions;
};

// A clean store, an empty receive buffer and a recording transport for every test.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataCenter::restoreDefaults();
        MessageCenter::clearBuffer();
        ReportApplier::instance().reset();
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
