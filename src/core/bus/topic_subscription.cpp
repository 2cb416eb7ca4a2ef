/*
 * Binds a bus subscription to the lifetime of a movable object; id 0 means none, as the bus
 * numbers from 1.
 */
#include "core/bus/topic_subscription.h"

#include <utility>

namespace korvell {

TopicSubscription::TopicSubscription(const std::string& topic, TopicBus::Handler handler)
    : _id(TopicBus::instance().subscribe(topic, std::move(handler)))
{
}

TopicSubscription::TopicSubscription(TopicSubscription&& other) noexcept : _id(std::exchange(other._id, 0)) {}

TopicSubscription& TopicSubscription::operator=(TopicSubscription&& other) noexcept
{
    if (this != &other) {
        // End the current subscription first, or its handler would stay registered without an
        // owner.
        reset();
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

void TopicSubscription::reset()
{
    if (_id != 0)
        TopicBus::instance().unsubscribe(std::exchange(_id, 0));
}

} // namespace korvell
