// "Now" comes through this seam so that tests can fix it. Only the UTC instant is the clock's: the
// local time is the machine zone's reading of it (MachineTimeZone.h).
#pragma once

#include "platform/DateTime.h"

namespace kelvara::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime utcNow() const = 0;

    // The clock in force: the system clock unless a test installed another (nullptr restores it).
    static const Clock& current();
    static void setCurrent(const Clock* clock);
};

// A clock that stands still at the time it is given, for tests.
class FixedClock final : public Clock {
public:
    explicit FixedClock(TDateTime utc) : utc_(utc) {}
    TDateTime utcNow() const override { return utc_; }
    void set(TDateTime utc) { utc_ = utc; }
    void advance(TDateTime days) { utc_ += days; }

private:
    TDateTime utc_;
};

// Local "now" on this machine: Clock::current() read through MachineTimeZone::current().
TDateTime LocalNow();
TDateTime UtcNow();

}  // namespace kelvara::platform
