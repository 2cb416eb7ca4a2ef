#pragma once

#include "core/bus/topic_bus.h"

#include <string>

namespace korvell {

// Owns one TopicBus subscription and ends it when destroyed, so a screen or
// object that dies is never called again.
class TopicSubscription {
public:
    TopicSubscription() = default;
    TopicSubscription(const std::string& topic, TopicBus::Handler handler);
    ~TopicSubscription() { reset(); }
    TopicSubscription(TopicSubscription&& other) noexcept;
    TopicSubscription& operator=(TopicSubscription&& other) noexcept;
    TopicSubscription(const TopicSubscription&) = delete;
    TopicSubscription& operator=(const TopicSubscription&) = delete;

    void reset();
    bool active() const { return _id != 0; }

private:
    TopicBus::SubscriptionId _id = 0;
};

} // namespace korvell
