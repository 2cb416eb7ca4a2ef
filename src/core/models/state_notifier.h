#pragma once

#include "core/models/listener_handle.h"
#include "core/util/callback_list.h"

#include <functional>
#include <memory>

namespace korvell {

// The common shape of the state notifiers: one process-wide instance held in
// _instance and made on first access, a list of listeners, and a class-level
// notify that calls every listener of that instance. Editing operations of the
// notifiers are class-level (static); reading operations are called on instance().
template <typename Derived>
class StateNotifier {
public:
    static Derived& instance()
    {
        // Lives until the process ends; never destroyed, so late listeners are safe.
        if (!_instance)
            _instance = new Derived();
        return *_instance;
    }

    static void notify() { instance()._notifyListeners(); }

    // Registers a listener; it is called on every notify until the handle dies.
    ListenerHandle addListener(std::function<void()> listener)
    {
        const auto id = _listeners->add(std::move(listener));
        std::weak_ptr<CallbackList<>> list = _listeners;
        return ListenerHandle([list, id] {
            if (auto alive = list.lock())
                alive->remove(id);
        });
    }

    std::size_t listenerCount() const { return _listeners->size(); }

    StateNotifier(const StateNotifier&) = delete;
    StateNotifier& operator=(const StateNotifier&) = delete;

protected:
    StateNotifier() = default;
    ~StateNotifier() = default;

    static inline Derived* _instance = nullptr;

private:
    void _notifyListeners() { _listeners->call(); }

    std::shared_ptr<CallbackList<>> _listeners = std::make_shared<CallbackList<>>();
};

} // namespace korvell
