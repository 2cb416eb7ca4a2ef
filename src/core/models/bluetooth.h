#pragma once

#include "core/util/state_notifier.h"

#include <chrono>

namespace korvell {

// State notifier: whether the computer's Bluetooth adapter can be used. The
// answer comes from the BLE platform; a "no" is asked once more after 2 seconds.
class Bluetooth : public StateNotifier<Bluetooth> {
    friend class StateNotifier<Bluetooth>;

public:
    static constexpr std::chrono::milliseconds kRetryDelay{2000};

    // false until the platform first answers yes; a later "no" sets it back.
    static inline bool available = false;

    // The present flag; while it is false this first starts checkAvailable(),
    // whose answer arrives later.
    bool isAvailable();

    // Asks the platform; on yes: available and notify. On no: available is false
    // and, once, after kRetryDelay the platform is asked again (notify on yes).
    static void checkAvailable();

private:
    Bluetooth() = default;
    static void _ask(bool retryOnNo);
};

} // namespace korvell
