#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace korvell {

// Ends one notifier registration when destroyed, so a destroyed widget is never
// called. Move-only; safe to outlive the notifier.
class ListenerHandle {
public:
    ListenerHandle() = default;
    explicit ListenerHandle(std::function<void()> release) : _release(std::move(release)) {}
    ~ListenerHandle() { reset(); }
    ListenerHandle(ListenerHandle&& other) noexcept : _release(std::exchange(other._release, nullptr)) {}
    ListenerHandle& operator=(ListenerHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            _release = std::exchange(other._release, nullptr);
        }
        return *this;
    }
    ListenerHandle(const ListenerHandle&) = delete;
    ListenerHandle& operator=(const ListenerHandle&) = delete;

    void reset()
    {
        if (auto release = std::exchange(_release, nullptr))
            release();
    }
    bool active() const { return static_cast<bool>(_release); }

private:
    std::function<void()> _release;
};

} // namespace korvell
