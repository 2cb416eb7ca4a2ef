#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvell {

// An ordered list of callbacks that may be changed while it is being called:
// a callback removed during a call is not called afterwards, one added during a
// call first hears the next call. Single-threaded (UI thread).
template <typename... Args>
class CallbackList {
public:
    using Id = std::uint64_t;
    using Callback = std::function<void(Args...)>;

    Id add(Callback callback)
    {
        const Id id = _nextId++;
        _entries.push_back(std::make_shared<Entry>(Entry{id, std::move(callback), true}));
        return id;
    }

    void remove(Id id)
    {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                _entries.erase(it);
                return;
            }
        }
    }

    void call(Args... args) const
    {
        const auto snapshot = _entries;
        for (const auto& entry : snapshot) {
            if (entry->alive && entry->callback)
                entry->callback(args...);
        }
    }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

private:
    struct Entry {
        Id id;
        Callback callback;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
    Id _nextId = 1;
};

} // namespace korvell
