#include "platform/MachineTimeZone.h"

#include <atomic>
#include <cmath>

#include <QDateTime>
#include <QTimeZone>

#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara::platform {

namespace {

std::atomic<const MachineTimeZone*> installed{nullptr};

QDateTime ToQDateTime(TDateTime utc)
{
    const auto ms = static_cast<qint64>(std::llround((utc - UnixDateDelta) * MSecsPerDay));
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

constexpr qint64 kYearMSecs = 366LL * 24 * 3600 * 1000;

}  // namespace

TDateTime MachineTimeZone::utcToLocal(TDateTime utc) const
{
    TimeZoneInformation info;
    const TimeZoneId state = GetTimeZoneInformation(utc, info);
    const int bias = info.Bias + (state == TIME_ZONE_ID_DAYLIGHT ? info.DaylightBias : info.StandardBias);
    return utc - bias / MinsPerDay;
}

const MachineTimeZone& MachineTimeZone::current()
{
    if (const MachineTimeZone* zone = installed.load(std::memory_order_acquire)) {
        return *zone;
    }
    static const QtMachineTimeZone* system = new QtMachineTimeZone;  // never destroyed: logging at exit asks it
    return *system;
}

void MachineTimeZone::setCurrent(const MachineTimeZone* zone)
{
    installed.store(zone, std::memory_order_release);
}

struct QtMachineTimeZone::Impl {
    QTimeZone zone;
};

QtMachineTimeZone::QtMachineTimeZone() : impl_(std::make_unique<Impl>(Impl{QTimeZone::systemTimeZone()})) {}

QtMachineTimeZone::QtMachineTimeZone(const std::string& ianaId)
    : impl_(std::make_unique<Impl>(Impl{QTimeZone(QByteArray::fromStdString(ianaId))}))
{
    if (!impl_->zone.isValid()) {
        throw EConvertError(Format("Unknown time zone '%s'", {ianaId}));
    }
}

QtMachineTimeZone::~QtMachineTimeZone() = default;

// Windows answers the zone's current rules: the daylight bias holds the saving of this year's
// daylight period also while standard time is in force, and a zone that keeps no daylight time
// around the instant (even if it did decades ago) is in the "unknown" state.
TimeZoneId QtMachineTimeZone::GetTimeZoneInformation(TDateTime utc, TimeZoneInformation& info) const
{
    const QTimeZone& zone = impl_->zone;
    const QDateTime at = ToQDateTime(utc);
    info.Bias = -zone.standardTimeOffset(at) / 60;
    info.StandardBias = 0;
    info.DaylightBias = 0;
    if (zone.isDaylightTime(at)) {
        info.DaylightBias = -zone.daylightTimeOffset(at) / 60;
        return TIME_ZONE_ID_DAYLIGHT;
    }
    // Standard time now: look for a daylight period within a year on either side.
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    if (next.atUtc.isValid() && next.daylightTimeOffset > 0 &&
        next.atUtc.toMSecsSinceEpoch() - at.toMSecsSinceEpoch() <= kYearMSecs) {
        info.DaylightBias = -next.daylightTimeOffset / 60;
        return TIME_ZONE_ID_STANDARD;
    }
    const QTimeZone::OffsetData intoStandard = zone.previousTransition(at.addMSecs(1));
    if (intoStandard.atUtc.isValid() && at.toMSecsSinceEpoch() - intoStandard.atUtc.toMSecsSinceEpoch() <= kYearMSecs) {
        const QTimeZone::OffsetData daylight = zone.previousTransition(intoStandard.atUtc);
        if (daylight.atUtc.isValid() && daylight.daylightTimeOffset > 0) {
            info.DaylightBias = -daylight.daylightTimeOffset / 60;
            return TIME_ZONE_ID_STANDARD;
        }
    }
    return TIME_ZONE_ID_UNKNOWN;
}

TDateTime QtMachineTimeZone::utcToLocal(TDateTime utc) const
{
    return utc + impl_->zone.offsetFromUtc(ToQDateTime(utc)) / SecsPerDay;
}

TimeZoneId GetTimeZoneInformation(TimeZoneInformation& info)
{
    return MachineTimeZone::current().GetTimeZoneInformation(UtcNow(), info);
}

}  // namespace kelvara::platform
