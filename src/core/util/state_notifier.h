#pragma once

#include "core/util/callback_list.h"
#include "core/util/listener_handle.h"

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
    ListenerHandle addListener(std::function<void()> listener) { return _add(_listeners, std::move(listener)); }
    // The same for state derived from this one (the response cache): called
    // before every ordinary listener, so screens read it already brought up to date.
    ListenerHandle addDerivedStateListener(std::function<void()> listener)
    {
        return _add(_derivedListeners, std::move(listener));
    }

    // The ordinary listeners (the screens'), not those of derived state.
    std::size_t listenerCount() const { return _listeners->size(); }

    StateNotifier(const StateNotifier&) = delete;
    StateNotifier& operator=(const StateNotifier&) = delete;

protected:
    StateNotifier() = default;
    ~StateNotifier() = default;

    static inline Derived* _instance = nullptr;

private:
    static ListenerHandle _add(const std::shared_ptr<CallbackList<>>& list, std::function<void()> listener)
    {
        const auto id = list->add(std::move(listener));
        std::weak_ptr<CallbackList<>> weak = list;
        return ListenerHandle([weak, id] {
            if (auto alive = weak.lock())
                alive->remove(id);
        });
    }

    void _notifyListeners()
    {
        _derivedListeners->call();
        _listeners->call();
    }

    std::shared_ptr<CallbackList<>> _derivedListeners = std::make_shared<CallbackList<>>();
    std::shared_ptr<CallbackList<>> _listeners = std::make_shared<CallbackList<>>();
};

} // namespace korvell
