#pragma once

#include <functional>
#include <utility>

namespace korvell {

// A cancelable registration with a broadcast: cancel() (or destruction) stops
// the delivery. Move-only; safe to outlive the broadcast.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    ~Subscription() { cancel(); }
    Subscription(Subscription&& other) noexcept : _cancel(std::exchange(other._cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            _cancel = std::exchange(other._cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void cancel()
    {
        if (auto cancel = std::exchange(_cancel, nullptr))
            cancel();
    }
    bool active() const { return static_cast<bool>(_cancel); }

private:
    std::function<void()> _cancel;
};

} // namespace korvell
