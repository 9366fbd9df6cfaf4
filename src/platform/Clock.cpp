/*
 * Answers "what time is it" from one process-wide clock pointer, falling back on the system clock
 * while none is installed. UtcNow asks that clock, and LocalNow passes the same instant through
 * the machine's time zone, so an installed clock governs both.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>

#include "platform/MachineTimeZone.h"

namespace kelvara::platform {

namespace {

class SystemClock final : public Clock {
public:
    TDateTime utcNow() const override
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        return UnixDateDelta + static_cast<double>(ms.count()) / MSecsPerDay;
    }
};

// Not owned: an installed clock must outlive its use here. The release store pairs with the
// acquire load, so a thread that sees the pointer also sees the finished object.
std::atomic<const Clock*> installed{nullptr};

}  // namespace

const Clock& Clock::current()
{
    if (const Clock* clock = installed.load(std::memory_order_acquire)) {
        return *clock;
    }
    static const SystemClock* system = new SystemClock;  // never destroyed: logging at exit asks it
    return *system;
}

void Clock::setCurrent(const Clock* clock)
{
    installed.store(clock, std::memory_order_release);
}

TDateTime UtcNow()
{
    return Clock::current().utcNow();
}

TDateTime LocalNow()
{
    return MachineTimeZone::current().utcToLocal(UtcNow());
}

}  // namespace kelvara::platform
