// The machine's own time zone in the shape the rest of the system expects from the platform:
// a bias triple in minutes (UTC = local + bias) and the state at a given instant.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/DateTime.h"

namespace kelvara::platform {

struct TimeZoneInformation {
    std::int32_t Bias = 0;          // minutes, UTC minus standard local time (positive west)
    std::int32_t StandardBias = 0;  // added to Bias in standard time (normally 0)
    std::int32_t DaylightBias = 0;  // added to Bias in daylight time (normally -60)
};

enum TimeZoneId : std::uint32_t {
    TIME_ZONE_ID_UNKNOWN = 0,   // the zone has no daylight saving
    TIME_ZONE_ID_STANDARD = 1,
    TIME_ZONE_ID_DAYLIGHT = 2,
    TIME_ZONE_ID_INVALID = 0xFFFFFFFF,
};

class MachineTimeZone {
public:
    virtual ~MachineTimeZone() = default;

    // Fills info for the zone and answers the state at the instant utc.
    virtual TimeZoneId GetTimeZoneInformation(TDateTime utc, TimeZoneInformation& info) const = 0;
    // Local wall-clock time at the instant utc.
    virtual TDateTime utcToLocal(TDateTime utc) const;
    // The zone's name ("Europe/Berlin", or the rule that stands for it) and its abbreviation at the
    // instant utc ("CEST"), for the log.
    virtual std::string Name() const = 0;
    virtual std::string Abbreviation(TDateTime utc) const = 0;

    // The zone in force: the system's own zone unless a test installed another (nullptr restores).
    static const MachineTimeZone& current();
    static void setCurrent(const MachineTimeZone* zone);
};

// A zone backed by QTimeZone: the system zone, or a named IANA zone for tests.
class QtMachineTimeZone final : public MachineTimeZone {
public:
    // The system zone as the C library reads it: every form of TZ that it takes (a zone name, a
    // zone file's path with or without ":", a rule, empty for UTC), else the configured zone.
    QtMachineTimeZone();
    explicit QtMachineTimeZone(const std::string& ianaId);
    ~QtMachineTimeZone() override;

    TimeZoneId GetTimeZoneInformation(TDateTime utc, TimeZoneInformation& info) const override;
    TDateTime utcToLocal(TDateTime utc) const override;
    std::string Name() const override;
    std::string Abbreviation(TDateTime utc) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// GetTimeZoneInformation of the current machine zone at the current clock instant.
TimeZoneId GetTimeZoneInformation(TimeZoneInformation& info);

}  // namespace kelvara::platform
