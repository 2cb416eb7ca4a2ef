#pragma once

#include "core/util/callback_list.h"
#include "core/util/subscription.h"

#include <functional>
#include <memory>

namespace korvell {

// A stream of events to any number of listeners, delivered synchronously in
// listening order; an event with no listener is lost. A listener cancelled
// during a delivery is not called afterwards. UI thread only.
template <typename Event> class Broadcast {
public:
    using Listener = std::function<void(const Event&)>;

    [[nodiscard]] Subscription listen(Listener listener)
    {
        const auto id = _listeners->add(std::move(listener));
        std::weak_ptr<List> list = _listeners;
        return Subscription([list, id] {
            if (auto alive = list.lock())
                alive->remove(id);
        });
    }

    void add(const Event& event) const { _listeners->call(event); }
    std::size_t listenerCount() const { return _listeners->size(); }

private:
    using List = CallbackList<const Event&>;
    std::shared_ptr<List> _listeners = std::make_shared<List>();
};

} // namespace korvell
