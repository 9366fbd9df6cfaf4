// The add-in's own zone database: zone objects on the built-in tables (TZDBData.h), found by zone
// name or alias, without regard to case, and shared through a process-wide cache.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/TimeZone.h"

namespace kelvara {

namespace tzdb {
struct TZone;
struct TLocalReadings;
class TCompiledZone;
}  // namespace tzdb

// An unknown zone name, or a date-time that the database does not cover.
KELVARA_EXCEPTION(ETimeZoneInvalid, Exception);

// A zone of the built-in database. Local date-times from 30 December 1899 (or from the start of the
// zone's second period, when that is earlier) up to the end of the year 9998 are covered; others
// raise ETimeZoneInvalid. Immutable once built, so one object serves any
// number of threads.
class TBundledTimeZone final : public platform::TTimeZone {
public:
    // Builds the zone of a zone name or alias; raises ETimeZoneInvalid when neither is known.
    explicit TBundledTimeZone(std::string_view AKelvappID);
    ~TBundledTimeZone() override;
    TBundledTimeZone(const TBundledTimeZone&) = delete;
    TBundledTimeZone& operator=(const TBundledTimeZone&) = delete;

    // The cached zone of a name or alias, built on first use; raises like the constructor. The
    // object belongs to the cache and lives until the process ends.
    static const TBundledTimeZone& GetTimeZone(std::string_view AKelvappID);
    // The zone names in table order, followed by the alias names when asked for.
    static std::vector<std::string> KnownTimeZones(bool AIncludeAliases);

protected:
    void ResolveOffsetsAndType(TDateTime ADateTime, std::int64_t& AOffset, std::int64_t& ASave,
                               platform::TLocalTimeType& AType) const override;
    std::string ResolveDisplayName(TDateTime ADateTime, bool ForceDaylight) const override;
    std::string ResolveID() const override;
    void ResolveUniversalOffsets(TDateTime AUniversal, std::int64_t& AOffset, std::int64_t& ASave) const override;

private:
    [[noreturn]] void RaiseNoPeriod(TDateTime ADateTime) const;
    // What a local time stands for; raises outside the covered range.
    tzdb::TLocalReadings Read(TDateTime ALocal) const;

    const tzdb::TZone* FZone;
    std::unique_ptr<const tzdb::TCompiledZone> FCompiled;
};

}  // namespace kelvara
