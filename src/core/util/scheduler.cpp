#include "core/util/scheduler.h"

#include "core/util/manual_clock.h"

namespace korvell {

namespace {
Scheduler*& installed()
{
    static Scheduler* scheduler = nullptr;
    return scheduler;
}
} // namespace

Scheduler::Scheduler()
{
    static std::uint64_t lastSerial = 0;
    _serial = ++lastSerial;
}

Scheduler& Scheduler::current()
{
    static ManualClock standIn;
    Scheduler* scheduler = installed();
    return scheduler ? *scheduler : standIn;
}

void Scheduler::setCurrent(Scheduler* scheduler) { installed() = scheduler; }

} // namespace korvell
