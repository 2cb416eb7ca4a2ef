/*
 * Keeps the shared availability flag current from the platform's answers, which arrive through a
 * callback.
 */
#include "core/models/bluetooth.h"

#include "core/link/bluetooth_le.h"
#include "core/util/scheduler.h"

namespace korvell {

bool Bluetooth::isAvailable()
{
    if (!available)
        checkAvailable();
    return available;
}

void Bluetooth::checkAvailable() { _ask(true); }

// The retry passes false, so a second "no" starts no further timer.
void Bluetooth::_ask(bool retryOnNo)
{
    BluetoothLE::isAvailable([retryOnNo](bool answer) {
        available = answer;
        if (answer)
            notify();
        else if (retryOnNo)
            Scheduler::current().startTimer(kRetryDelay, [] { _ask(false); });
    });
}

} // namespace korvell
