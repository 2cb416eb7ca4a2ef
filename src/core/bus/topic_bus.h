#pragma once

#include "core/util/callback_list.h"

#include <functional>
#include <map>
#include <string>

namespace korvell {

// In-process publish/subscribe on string topics with one integer payload.
// Delivery is synchronous, in subscription order; unsubscribing during a
// delivery is safe; an event with no subscriber is lost.
class TopicBus {
public:
    using Handler = std::function<void(int)>;
    using SubscriptionId = std::uint64_t;

    static TopicBus& instance();

    SubscriptionId subscribe(const std::string& topic, Handler handler);
    void unsubscribe(SubscriptionId id);
    void publish(const std::string& topic, int payload);
    std::size_t subscriberCount(const std::string& topic) const;

private:
    TopicBus() = default;
    std::map<std::string, CallbackList<int>> _topics;
    std::map<SubscriptionId, std::pair<std::string, CallbackList<int>::Id>> _subscriptions;
    SubscriptionId _nextId = 1;
};

} // namespace korvell
