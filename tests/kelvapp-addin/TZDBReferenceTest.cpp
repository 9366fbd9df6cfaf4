// The zone database against the tz reference tools: the project's tz source compiled by the
// system's zic, read back with zdump, must give the same transitions and the same conversions for
// every zone from 1970 to 2037.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "kelvapp-addin/TZDB.h"
#include "kelvapp-addin/TZDBCompiledZone.h"
#include "kelvapp-addin/TZDBData.h"
#include "support/TzReference.h"
#include "TableZone.h"

namespace kelvara {
namespace {

using platform::TLocalTimeType;
using test::TableZone;

// A change as zdump reports it: the instant (UTC, on the second) and what holds before and from it.
struct Change {
    std::int64_t at;  // seconds since 30 December 1899
    std::int64_t offsetBefore, offsetAfter;
    bool daylightBefore, daylightAfter;
    std::string abbreviationBefore, abbreviationAfter;
};

std::int64_t Seconds(TDateTime t)
{
    return DateTimeToMSecs(t) / 1000;
}

TDateTime FromSeconds(std::int64_t s)
{
    return MSecsToDateTime(s * 1000);
}

int MonthNumber(const std::string& name)
{
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (name == names[i]) return i + 1;
    }
    throw std::runtime_error("bad month " + name);
}

// "America/New_York  Sun Apr 26 06:59:59 1970 UT = Sun Apr 26 01:59:59 1970 EST isdst=0 gmtoff=-18000":
// zdump prints each change as the second before it and the second at it.
std::map<std::string, std::vector<Change>> ParseZdump(const std::filesystem::path& file)
{
    std::map<std::string, std::vector<Change>> result;
    std::ifstream in(file);
    std::string line;
    bool haveBefore = false;
    Change pending{};
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.size() < 16 || f[6] != "UT") continue;
        int h = 0, m = 0, s = 0;
        std::sscanf(f[4].c_str(), "%d:%d:%d", &h, &m, &s);
        const std::int64_t at = Seconds(EncodeDateTime(std::stoi(f[5]), MonthNumber(f[2]), std::stoi(f[3]), h, m, s, 0));
        const bool daylight = f[14] == "isdst=1";
        const std::int64_t offset = std::stoll(f[15].substr(7));
        if (!haveBefore) {
            pending = {at + 1, offset, 0, daylight, false, f[13], {}};
        } else {
            if (at != pending.at) throw std::runtime_error("unpaired zdump line: " + line);
            pending.offsetAfter = offset;
            pending.daylightAfter = daylight;
            pending.abbreviationAfter = f[13];
            result[f[0]].push_back(pending);
        }
        haveBefore = !haveBefore;
    }
    return result;
}

class TZDBReference : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zic_ = new test::ZicFolder;
        // zdump walks every zone in half-day steps, which takes a while: split the zones over
        // several processes.
        const auto names = TBundledTimeZone::KnownTimeZones(false);
        const std::size_t parts = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
        std::vector<std::pair<pid_t, std::filesystem::path>> runs;
        for (std::size_t p = 0; p < parts; ++p) {
            std::vector<std::string> args{"/usr/bin/zdump", "-v", "-c", "1970,2038"};
            for (std::size_t i = p; i < names.size(); i += parts) args.push_back(names[i]);
            const auto output = zic_->path() / ("zdump" + std::to_string(p) + ".txt");
            runs.emplace_back(test::StartProgram(args, output, {"TZDIR=" + zic_->zones().string()}), output);
        }
        changes_ = new std::map<std::string, std::vector<Change>>;
        for (const auto& [pid, output] : runs) {
            test::WaitForProgram(pid, "zdump");
            changes_->merge(ParseZdump(output));
        }
    }

    static void TearDownTestSuite()
    {
        delete changes_;
        delete zic_;
    }

    static test::ZicFolder* zic_;
    static std::map<std::string, std::vector<Change>>* changes_;
};

test::ZicFolder* TZDBReference::zic_ = nullptr;
std::map<std::string, std::vector<Change>>* TZDBReference::changes_ = nullptr;

const std::int64_t kFrom = Seconds(EncodeDate(1970, 1, 1));
const std::int64_t kTo = Seconds(EncodeDate(2038, 1, 1));

// The zone's changes of offset or daylight state from 1970 to 2037, from its compiled time line.
std::vector<Change> CompiledChanges(const tzdb::TZone& zone)
{
    const tzdb::TCompiledZone compiled(zone);
    std::vector<Change> result;
    const auto& rules = compiled.Rules();
    for (std::size_t i = 1; i < rules.size(); ++i) {
        const std::int64_t at = rules[i].FStartsOn / 1000;
        if (at < kFrom || at >= kTo) continue;
        const auto& before = rules[i - 1];
        const auto& after = rules[i];
        if (before.TotalOffset() == after.TotalOffset() && (before.FOffset != 0) == (after.FOffset != 0)) continue;
        result.push_back({at, before.TotalOffset(), after.TotalOffset(), before.FOffset != 0, after.FOffset != 0, {}, {}});
    }
    return result;
}

std::string Describe(const Change& c)
{
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", FromSeconds(c.at)) + " UTC " + std::to_string(c.offsetBefore) +
           (c.daylightBefore ? "D" : "S") + " -> " + std::to_string(c.offsetAfter) + (c.daylightAfter ? "D" : "S");
}

TEST_F(TZDBReference, EveryZoneChangesAtTheSameInstants)
{
    ASSERT_EQ(changes_->size(), 303u);  // the zones with a change from 1970 to 2037
    for (const tzdb::TZone& zone : tzdb::Zones) {
        const std::string name(zone.FName);
        std::vector<Change> expected;
        for (const Change& c : (*changes_)[name]) {
            // zdump also reports changes of the abbreviation alone.
            if (c.offsetBefore != c.offsetAfter || c.daylightBefore != c.daylightAfter) expected.push_back(c);
        }
        const std::vector<Change> actual = CompiledChanges(zone);
        std::string want, got;
        for (const Change& c : expected) want += Describe(c) + "\n";
        for (const Change& c : actual) got += Describe(c) + "\n";
        EXPECT_EQ(got, want) << name;
    }
}

// Around each change: UTC to local on both sides; local to UTC on both sides; the local times that
// the change skips are invalid, those it repeats ambiguous, and ForceDaylight picks the daylight
// reading of a repeated time; the display name is the reference's abbreviation where the period's
// format names one time (not "GMT/BST"). Answers how many changes were far enough from others to
// check their local side.
std::size_t CheckConversions(const std::string& name, const std::vector<Change>& changes)
{
    std::size_t checked = 0;
    const TBundledTimeZone& zone = TBundledTimeZone::GetTimeZone(name);
    const tzdb::TCompiledZone compiled(TableZone(zone.ID()));
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        SCOPED_TRACE(name + " " + Describe(c));
        const std::int64_t t = c.at, o1 = c.offsetBefore, o2 = c.offsetAfter;
        EXPECT_EQ(Seconds(zone.ToLocalTime(FromSeconds(t - 1))), t - 1 + o1);
        EXPECT_EQ(Seconds(zone.ToLocalTime(FromSeconds(t))), t + o2);
        if (i + 1 < changes.size()) {
            const std::int64_t middle = t + (changes[i + 1].at - t) / 2;
            EXPECT_EQ(Seconds(zone.ToLocalTime(FromSeconds(middle))), middle + o2);
        }
        // Local readings are only plain when no other change is within two days.
        const bool isolated = (i == 0 || changes[i - 1].at < t - 2 * 86400) &&
                              (i + 1 == changes.size() || changes[i + 1].at > t + 2 * 86400);
        if (!isolated) continue;
        ++checked;
        const TDateTime lastBefore = FromSeconds(t - 1 + o1), firstAfter = FromSeconds(t + o2);
        if (o2 > o1) {
            EXPECT_TRUE(zone.IsInvalidTime(FromSeconds(t + o1)));
            EXPECT_TRUE(zone.IsInvalidTime(FromSeconds(t + o2 - 1)));
            EXPECT_THROW(zone.GetUtcOffset(FromSeconds(t + o1)), platform::ELocalTimeInvalid);
        } else if (o2 < o1) {
            EXPECT_TRUE(zone.IsAmbiguousTime(FromSeconds(t + o2)));
            EXPECT_TRUE(zone.IsAmbiguousTime(lastBefore));
            const std::int64_t earlier = t - 1, later = t - 1 + o1 - o2;
            const bool laterIsDaylight = c.daylightAfter && !c.daylightBefore;
            EXPECT_EQ(Seconds(zone.ToUniversalTime(lastBefore, true)), laterIsDaylight ? later : earlier);
            EXPECT_EQ(Seconds(zone.ToUniversalTime(lastBefore, false)), laterIsDaylight ? earlier : later);
        }
        if (o2 >= o1) {  // after a fall-back the first local time after it is a repeated one
            EXPECT_EQ(Seconds(zone.ToUniversalTime(lastBefore)), t - 1);
            EXPECT_EQ(zone.IsDaylightTime(lastBefore), c.daylightBefore);
            EXPECT_EQ(Seconds(zone.ToUniversalTime(firstAfter)), t);
            EXPECT_EQ(zone.IsDaylightTime(firstAfter), c.daylightAfter);
            const std::string format(compiled.RuleAt(t * 1000).FPeriod->FFmtStr);
            if (format.find('/') == std::string::npos) {
                EXPECT_EQ(zone.GetDisplayName(firstAfter), c.abbreviationAfter);
            }
        }
    }
    return checked;
}

TEST_F(TZDBReference, ConversionsAroundEveryChangeAgree)
{
    std::size_t checked = 0;
    for (const auto& [name, changes] : *changes_) checked += CheckConversions(name, changes);
    EXPECT_GT(checked, 20000u);
}

// Past the years compiled in advance each year's changes are worked out when asked for.
TEST_F(TZDBReference, FarFutureFollowsTheRepeatingRules)
{
    const std::vector<std::string> names{"America/New_York", "Europe/London",  "Australia/Sydney",
                                         "America/Santiago", "Asia/Jerusalem", "Africa/Casablanca",
                                         "America/Havana",   "Pacific/Apia",   "America/Godthab",
                                         "Asia/Tehran",      "Europe/Moscow",  "Pacific/Chatham"};
    std::vector<std::string> args{"/usr/bin/zdump", "-v", "-c", "2030,2200"};
    args.insert(args.end(), names.begin(), names.end());
    const auto output = zic_->path() / "zdump-future.txt";
    test::WaitForProgram(test::StartProgram(args, output, {"TZDIR=" + zic_->zones().string()}), "zdump");
    auto changes = ParseZdump(output);
    std::size_t checked = 0;
    for (const std::string& name : names) checked += CheckConversions(name, changes[name]);
    EXPECT_GT(checked, 1500u);
}

}  // namespace
}  // namespace kelvara
