/*
 * Checks that TopicBus passes an int payload straight to the subscribers of a topic, in the order
 * they subscribed. TopicSubscription ties a subscription to an object's lifetime; the bus can also
 * be used directly with an id. The bus is shared by the whole process, so the tests use their own
 * topic names.
 */
#include "core/bus/topic_bus.h"
#include "core/bus/topic_subscription.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvell {
namespace {

TEST(TopicBus, DeliversSynchronouslyInSubscriptionOrderToItsTopicOnly)
{
    std::vector<std::pair<char, int>> heard;
    TopicSubscription first("test-order", [&](int payload) { heard.emplace_back('a', payload); });
    TopicSubscription second("test-order", [&](int payload) { heard.emplace_back('b', payload); });
    TopicSubscription other("test-other", [&](int payload) { heard.emplace_back('x', payload); });

    TopicBus::instance().publish("test-order", -1);
    EXPECT_EQ(heard, (std::vector<std::pair<char, int>>{{'a', -1}, {'b', -1}}));
}

TEST(TopicBus, EventWithoutSubscriberIsLost)
{
    // Nothing is stored for later: a subscriber that comes after the event hears nothing.
    TopicBus::instance().publish("test-lost", 7);
    int heard = 0;
    TopicSubscription late("test-lost", [&](int) { ++heard; });
    EXPECT_EQ(heard, 0);
}

TEST(TopicBus, UnsubscribingDuringDeliveryIsSafe)
{
    std::vector<int> heard;
    // Declared first so the other callback can capture it, but assigned after that one subscribes,
    // which puts it later in the delivery order.
    TopicSubscription second;
    TopicSubscription first("test-unsub", [&](int) {
        heard.push_back(1);
        second.reset(); // the later subscriber is not called for this event
    });
    second = TopicSubscription("test-unsub", [&](int) { heard.push_back(2); });
    TopicBus::instance().publish("test-unsub", 0);
    EXPECT_EQ(heard, (std::vector<int>{1}));
}

TEST(TopicBus, SubscriberMayEndItsOwnSubscription)
{
    int heard = 0;
    // The callback captures the id by reference, since its value is known only once subscribe
    // returns; it is set before the first event.
    TopicBus::SubscriptionId id = 0;
    id = TopicBus::instance().subscribe("test-self", [&](int) {
        ++heard;
        TopicBus::instance().unsubscribe(id);
    });
    TopicBus::instance().publish("test-self", 0);
    TopicBus::instance().publish("test-self", 0);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(TopicBus::instance().subscriberCount("test-self"), 0u);
}

TEST(TopicSubscription, EndsWhenDestroyed)
{
    int heard = 0;
    {
        // The inner scope ends the subscription, so only the first of the two events counts.
        TopicSubscription subscription("test-raii", [&](int) { ++heard; });
        TopicBus::instance().publish("test-raii", 0);
    }
    TopicBus::instance().publish("test-raii", 0);
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace korvell
