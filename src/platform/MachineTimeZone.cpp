#include "platform/MachineTimeZone.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include <QDateTime>
#include <QTimeZone>

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara::platform {

namespace {

namespace fs = std::filesystem;

std::atomic<const MachineTimeZone*> installed{nullptr};

QDateTime ToQDateTime(TDateTime utc)
{
    const auto ms = static_cast<qint64>(std::llround((utc - UnixDateDelta) * MSecsPerDay));
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

constexpr qint64 kYearMSecs = 366LL * 24 * 3600 * 1000;

// The folders Qt reads zone files from, by the zone's name below them.
constexpr const char* kQtZoneFolders[] = {"/usr/share/zoneinfo", "/usr/lib/zoneinfo"};

// The path below folder, or empty when path does not lie below it.
std::string NameBelow(const fs::path& path, const fs::path& folder)
{
    const fs::path relative = path.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..") return {};
    return relative.generic_string();
}

// The rule at the end of a zone file of version 2 or later ("CET-1CEST,M3.5.0,M10.5.0/3"), which
// gives the zone's present offsets; empty for anything else.
std::string FooterRule(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < 6 || !bytes.starts_with("TZif") || bytes[4] < '2' || !bytes.ends_with('\n')) return {};
    const std::size_t start = bytes.rfind('\n', bytes.size() - 2);
    return start == std::string::npos ? std::string() : bytes.substr(start + 1, bytes.size() - start - 2);
}

// The zone of a zone file: by its name when it lies (itself or where its links lead) in a folder Qt
// reads, else by the rule it ends with.
std::optional<QTimeZone> ZoneOfFile(const fs::path& file)
{
    // Zone files are a few kilobytes; nothing else is read whole.
    constexpr std::uintmax_t kMaxZoneFileSize = 1 << 20;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxZoneFileSize || ec) return std::nullopt;
    const fs::path target = fs::canonical(file, ec);
    for (const char* folder : kQtZoneFolders) {
        for (const fs::path& candidate : {file.lexically_normal(), target}) {
            const std::string name = NameBelow(candidate, folder);
            if (name.empty()) continue;
            QTimeZone zone(QByteArray::fromStdString(name));
            if (zone.isValid()) return zone;
        }
    }
    const std::string rule = FooterRule(file);
    if (rule.empty()) return std::nullopt;
    QTimeZone zone(QByteArray::fromStdString(rule));
    return zone.isValid() ? std::optional<QTimeZone>(zone) : std::nullopt;
}

// The zone the C library takes for the value of TZ (tzset): unset, ":" or ":/etc/localtime" is the
// machine's configured zone and empty is UTC; otherwise, with a leading ":" dropped, the value
// names a zone file, by its path or by a name below TZDIR (else the system's zone folder), and
// failing that is a rule ("CET-1CEST,M3.5.0,M10.5.0/3", "JST-9", "AAA3BBB"); what is neither is
// UTC.
QTimeZone ZoneOfTZ(const std::optional<std::string>& tz)
{
    if (!tz) return QTimeZone::systemTimeZone();
    std::string_view value(*tz);
    if (value.empty()) return QTimeZone::utc();
    if (value.front() == ':') value.remove_prefix(1);
    if (value.empty() || value == "/etc/localtime") {
        if (const auto zone = ZoneOfFile("/etc/localtime")) return *zone;
        return QTimeZone::systemTimeZone();
    }
    const std::string tzdir = GetEnvironmentVariable("TZDIR").value_or(std::string());
    const fs::path file =
        value.front() == '/' ? fs::path(value) : fs::path(tzdir.empty() ? "/usr/share/zoneinfo" : tzdir) / value;
    if (const auto zone = ZoneOfFile(file)) return *zone;
    const QByteArray text(value.data(), static_cast<qsizetype>(value.size()));
    if (QTimeZone rule(text); rule.isValid()) return rule;
    // A rule naming daylight time without its dates ("EST5EDT" where no such file exists) keeps
    // the dates the C library falls back on, the United States' rules.
    if (!text.contains(',')) {
        if (QTimeZone rule(text + ",M3.2.0,M11.1.0"); rule.isValid()) return rule;
    }
    return QTimeZone::utc();
}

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

QtMachineTimeZone::QtMachineTimeZone() : impl_(std::make_unique<Impl>(Impl{ZoneOfTZ(GetEnvironmentVariable("TZ"))})) {}

QtMachineTimeZone::QtMachineTimeZone(const std::string& ianaId)
    : impl_(std::make_unique<Impl>(Impl{QTimeZone(QByteArray::fromStdString(ianaId))}))
{
    if (!impl_->zone.isValid()) {
        throw EConvertError(Format("Unknown time zone '%s'", {ianaId}));
    }
}

QtMachineTimeZone::~QtMachineTimeZone() = default;

namespace {

// The saving of the daylight period next to the standard period at (the coming one, else the one
// that ended it), when it lies within a year; 0 when there is none.
int AdjacentSaving(const QTimeZone& zone, const QDateTime& at)
{
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    if (next.atUtc.isValid() && next.daylightTimeOffset != 0 &&
        next.atUtc.toMSecsSinceEpoch() - at.toMSecsSinceEpoch() <= kYearMSecs) {
        return next.daylightTimeOffset;
    }
    const QTimeZone::OffsetData intoStandard = zone.previousTransition(at.addMSecs(1));
    if (intoStandard.atUtc.isValid() && at.toMSecsSinceEpoch() - intoStandard.atUtc.toMSecsSinceEpoch() <= kYearMSecs) {
        const QTimeZone::OffsetData daylight = zone.previousTransition(intoStandard.atUtc);
        if (daylight.atUtc.isValid()) return daylight.daylightTimeOffset;
    }
    return 0;
}

}  // namespace

// Windows answers the zone's current rules: the daylight bias holds the saving of this year's
// daylight period also while standard time is in force, and a zone that keeps no daylight time
// around the instant (even if it did decades ago) is in the "unknown" state. Windows knows no
// negative saving: where the zone data has one (Irish winter time, Morocco's Ramadan time), that
// period is standard time at the lower offset and the zone's other time its daylight time.
TimeZoneId QtMachineTimeZone::GetTimeZoneInformation(TDateTime utc, TimeZoneInformation& info) const
{
    const QTimeZone& zone = impl_->zone;
    const QDateTime at = ToQDateTime(utc);
    const int standard = zone.standardTimeOffset(at);
    info.Bias = -standard / 60;
    info.StandardBias = 0;
    info.DaylightBias = 0;
    if (zone.isDaylightTime(at)) {
        const int saving = zone.daylightTimeOffset(at);
        if (saving < 0) {
            info.Bias = -(standard + saving) / 60;
            info.DaylightBias = saving / 60;
            return TIME_ZONE_ID_STANDARD;
        }
        info.DaylightBias = -saving / 60;
        return TIME_ZONE_ID_DAYLIGHT;
    }
    const int saving = AdjacentSaving(zone, at);
    if (saving > 0) {
        info.DaylightBias = -saving / 60;
        return TIME_ZONE_ID_STANDARD;
    }
    if (saving < 0) {
        info.Bias = -(standard + saving) / 60;
        info.DaylightBias = saving / 60;
        return TIME_ZONE_ID_DAYLIGHT;
    }
    return TIME_ZONE_ID_UNKNOWN;
}

std::string QtMachineTimeZone::Name() const
{
    return impl_->zone.id().toStdString();
}

std::string QtMachineTimeZone::Abbreviation(TDateTime utc) const
{
    return impl_->zone.abbreviation(ToQDateTime(utc)).toStdString();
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
