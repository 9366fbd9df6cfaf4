#include "kelvapp-addin/TZDB.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "kelvapp-addin/TZDBCompiledZone.h"
#include "kelvapp-addin/TZDBData.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace kelvara {

using platform::TLocalTimeType;
using tzdb::ExpandAbbreviation;
using tzdb::TCompiledRule;

namespace {

constexpr std::int64_t kMSecsPerDay = 86'400'000;
// 1 January 9999, 00:00: the end of the covered local times. The year 9999 stands for "no end" in
// the tables, so nothing in it can be answered.
constexpr std::int64_t kEndOfRange = std::int64_t{2'958'101} * kMSecsPerDay;

const tzdb::TZone* FindZone(std::string_view name)
{
    // The zone table is in CompareText order; the aliases are in character-code order.
    const auto zones = tzdb::Zones;
    auto it = std::lower_bound(zones.begin(), zones.end(), name,
                               [](const tzdb::TZone& zone, std::string_view n) { return CompareText(zone.FName, n) < 0; });
    if (it != zones.end() && CompareText(it->FName, name) == 0) return &*it;
    for (const tzdb::TZoneAlias& alias : tzdb::ZoneAliases) {
        if (CompareText(alias.FName, name) == 0) return alias.FAliasTo;
    }
    return nullptr;
}

// Of the two readings of an overlap, the one that counts as daylight time: the earlier, unless
// only the later has a saving.
const TCompiledRule& DaylightReading(const tzdb::TLocalReadings& r)
{
    return r.FSecond.FOffset != 0 && r.FFirst.FOffset == 0 ? r.FSecond : r.FFirst;
}

const TCompiledRule& StandardReading(const tzdb::TLocalReadings& r)
{
    return &DaylightReading(r) == &r.FFirst ? r.FSecond : r.FFirst;
}

struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const
    {
        std::size_t h = 14695981039346656037ull;
        for (char c : s) h = (h ^ static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c)) * 1099511628211ull;
        return h;
    }
};

struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) == 0; }
};

// The process-wide zone objects, built on first use and kept until the process ends. Names are
// looked up without regard to case; an alias, once asked for, finds its zone's object directly.
class TZoneCache {
public:
    const TBundledTimeZone& Get(std::string_view name)
    {
        const std::lock_guard<std::mutex> lock(FLock);
        if (auto it = FByName.find(name); it != FByName.end()) return *it->second;
        auto zone = std::make_unique<TBundledTimeZone>(name);  // raises before anything changes
        const TBundledTimeZone* result = zone.get();
        if (auto it = FByName.find(zone->ID()); it != FByName.end()) {
            result = it->second;  // an alias of a zone built before
        } else {
            FZones.reserve(FZones.size() + 1);
            FByName.emplace(zone->ID(), result);
            FZones.push_back(std::move(zone));
        }
        FByName.emplace(std::string(name), result);
        return *result;
    }

private:
    std::mutex FLock;
    std::vector<std::unique_ptr<TBundledTimeZone>> FZones;
    std::unordered_map<std::string, const TBundledTimeZone*, FoldedHash, FoldedEqual> FByName;
};

TZoneCache& Cache()
{
    static TZoneCache cache;
    return cache;
}

}  // namespace

TBundledTimeZone::TBundledTimeZone(std::string_view AKelvappID) : FZone(FindZone(AKelvappID))
{
    if (!FZone) throw ETimeZoneInvalid(Format("Could not find any data for timezone \"%s\".", {AKelvappID}));
    FCompiled = std::make_unique<const tzdb::TCompiledZone>(*FZone);
}

TBundledTimeZone::~TBundledTimeZone() = default;

const TBundledTimeZone& TBundledTimeZone::GetTimeZone(std::string_view AKelvappID)
{
    return Cache().Get(AKelvappID);
}

std::vector<std::string> TBundledTimeZone::KnownTimeZones(bool AIncludeAliases)
{
    std::vector<std::string> names;
    names.reserve(tzdb::Zones.size() + (AIncludeAliases ? tzdb::ZoneAliases.size() : 0));
    for (const tzdb::TZone& zone : tzdb::Zones) names.emplace_back(zone.FName);
    if (AIncludeAliases) {
        for (const tzdb::TZoneAlias& alias : tzdb::ZoneAliases) names.emplace_back(alias.FName);
    }
    return names;
}

void TBundledTimeZone::RaiseNoPeriod(TDateTime ADateTime) const
{
    throw ETimeZoneInvalid(Format("There is no matching period that matches date [%s] in timezone \"%s\".",
                                  {platform::DateTimeText(ADateTime), FZone->FName}));
}

void TBundledTimeZone::ResolveOffsetsAndType(TDateTime ADateTime, std::int64_t& AOffset, std::int64_t& ASave,
                                             TLocalTimeType& AType) const
{
    const tzdb::TLocalReadings readings = Read(ADateTime);
    switch (readings.FCount) {
    case 0:
        // Inside a gap: the offset before it and the length of the jump.
        AType = TLocalTimeType::lttInvalid;
        AOffset = readings.FFirst.FPeriod->FOffset;
        ASave = readings.FSecond.TotalOffset() - readings.FFirst.TotalOffset();
        return;
    case 1:
        AOffset = readings.FFirst.FPeriod->FOffset;
        ASave = readings.FFirst.FOffset;
        AType = ASave != 0 ? TLocalTimeType::lttDaylight : TLocalTimeType::lttStandard;
        return;
    default:
        AType = TLocalTimeType::lttAmbiguous;
        AOffset = StandardReading(readings).TotalOffset();
        ASave = DaylightReading(readings).TotalOffset() - AOffset;
        return;
    }
}

std::string TBundledTimeZone::ResolveDisplayName(TDateTime ADateTime, bool ForceDaylight) const
{
    const tzdb::TLocalReadings readings = Read(ADateTime);
    if (readings.FCount < 2) return ExpandAbbreviation(readings.FFirst);
    return ExpandAbbreviation(ForceDaylight ? DaylightReading(readings) : StandardReading(readings));
}

std::string TBundledTimeZone::ResolveID() const
{
    return std::string(FZone->FName);
}

void TBundledTimeZone::ResolveUniversalOffsets(TDateTime AUniversal, std::int64_t& AOffset,
                                               std::int64_t& ASave) const
{
    // Within a day of the covered range no offset can bring an instant into it.
    const std::int64_t universal = DateTimeToMSecs(AUniversal);
    if (std::isnan(AUniversal) || universal < FCompiled->CoveredFrom() - kMSecsPerDay ||
        universal >= kEndOfRange + kMSecsPerDay)
        RaiseNoPeriod(AUniversal);
    const TCompiledRule rule = FCompiled->RuleAt(universal);
    const std::int64_t local = universal + rule.TotalOffset() * 1000;
    if (local < FCompiled->CoveredFrom() || local >= kEndOfRange) RaiseNoPeriod(MSecsToDateTime(local));
    AOffset = rule.FPeriod->FOffset;
    ASave = rule.FOffset;
}

tzdb::TLocalReadings TBundledTimeZone::Read(TDateTime ALocal) const
{
    const std::int64_t local = DateTimeToMSecs(ALocal);
    if (std::isnan(ALocal) || local < FCompiled->CoveredFrom() || local >= kEndOfRange) RaiseNoPeriod(ALocal);
    return FCompiled->ReadLocal(local);
}

}  // namespace kelvara
