#include "core/bus/topic_bus.h"

namespace korvell {

TopicBus& TopicBus::instance()
{
    // Never destroyed: subscribers that live until exit may unsubscribe late.
    static TopicBus* bus = new TopicBus();
    return *bus;
}

TopicBus::SubscriptionId TopicBus::subscribe(const std::string& topic, Handler handler)
{
    const auto listId = _topics[topic].add(std::move(handler));
    const SubscriptionId id = _nextId++;
    _subscriptions.emplace(id, std::make_pair(topic, listId));
    return id;
}

void TopicBus::unsubscribe(SubscriptionId id)
{
    const auto found = _subscriptions.find(id);
    if (found == _subscriptions.end())
        return;
    _topics[found->second.first].remove(found->second.second);
    _subscriptions.erase(found);
}

void TopicBus::publish(const std::string& topic, int payload)
{
    const auto found = _topics.find(topic);
    if (found == _topics.end())
        return;
    // The list calls a snapshot, so handlers may unsubscribe during delivery.
    found->second.call(payload);
}

std::size_t TopicBus::subscriberCount(const std::string& topic) const
{
    const auto found = _topics.find(topic);
    return found == _topics.end() ? 0 : found->second.size();
}

} // namespace korvell
