// The generated zone tables: sizes, order, sharing, telling rows, and a dump of every record
// against the one kept in tests/data, so that any change of the generator's output shows.
#include "kelvapp-addin/TZDBData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/TextCase.h"
#include "support/TestFiles.h"
#include "TableZone.h"

namespace kelvara::tzdb {
namespace {

using test::TableZone;

// Compares exactly, case included, and looks at aliases alone, so a zone's own name gives null.
// Callers check for null before they follow FAliasTo.
const TZoneAlias* AliasNamed(std::string_view name)
{
    for (const TZoneAlias& alias : ZoneAliases) {
        if (alias.FName == name) return &alias;
    }
    return nullptr;
}

// A view into the shared Periods table rather than a copy. It needs a count of zero or more, since
// the cast would turn a negative one into a huge length.
std::span<const TPeriod> PeriodsOf(const TZone& zone)
{
    return {zone.FFirstPeriod, static_cast<std::size_t>(zone.FCount)};
}

// The rules come in table order, which TellingRows relies on when it takes the last two of a
// family as its latest.
std::span<const TYearBoundRule> RulesOf(const TRuleFamily& family)
{
    return {family.FFirstRule, static_cast<std::size_t>(family.FCount)};
}

// The counts of tz release 2025b (data/tz2025b/README.txt).
TEST(TZDBData, TableSizes)
{
    EXPECT_EQ(Release, "2025b");
    EXPECT_EQ(Zones.size(), 446u);
    EXPECT_EQ(ZoneAliases.size(), 277u);
    EXPECT_EQ(Periods.size(), 2328u);
    EXPECT_EQ(RuleFamilies.size(), 142u);
    // 2208 Rule lines; Israel's "Fri<=1" line of 2005 to 2012 is one rule per year.
    EXPECT_EQ(YearBoundRules.size(), 2215u);
    // Distinct by month, day, time, time mode, saving and letters.
    EXPECT_EQ(Rules.size(), 1388u);
}

TEST(TZDBData, ZonesInFoldedOrderAliasesByCharacterCode)
{
    EXPECT_EQ(Zones.front().FName, "Africa/Abidjan");
    EXPECT_EQ(Zones.back().FName, "WET");
    // The comparison must be strictly below zero, so two zones whose names differ only in case
    // would fail here too.
    for (std::size_t i = 1; i < Zones.size(); ++i) EXPECT_LT(CompareText(Zones[i - 1].FName, Zones[i].FName), 0);
    for (std::size_t i = 1; i < ZoneAliases.size(); ++i) EXPECT_LT(ZoneAliases[i - 1].FName, ZoneAliases[i].FName);
    // The subtraction gives an index only because TableZone returns a reference to the element
    // inside Zones; with a copy it would be meaningless.
    auto position = [](std::string_view name) { return &TableZone(name) - Zones.data(); };
    // These two pairs tell folding to capitals from other orders. 'O' sorts before '_' but 'o'
    // after it, so Porto_Velho comes first only when folded to capitals; by character code
    // "PST8PDT" would come before "Pacific/Wallis".
    EXPECT_LT(position("America/Porto_Velho"), position("America/Port_of_Spain"));
    EXPECT_LT(position("Pacific/Wallis"), position("PST8PDT"));
}

TEST(TZDBData, AliasesAreTzLinksWindowsNamesAndGmtForms)
{
    std::set<std::string_view> zoneNames;
    for (const TZone& zone : Zones) zoneNames.insert(zone.FName);
    for (const TZoneAlias& alias : ZoneAliases) {
        // Compared without regard to case, so that a lookup that ignores case can never match both
        // an alias and a zone.
        for (const TZone& zone : Zones) EXPECT_NE(CompareText(alias.FName, zone.FName), 0) << alias.FName;
        // The target must itself be a zone, so one step from an alias is enough and aliases never
        // form chains.
        EXPECT_TRUE(zoneNames.count(alias.FAliasTo->FName));
    }
    for (const char* name : {"Antarctica/South_Pole", "Zulu", "Universal", "Greenwich", "America/Montreal",
                             "Europe/Kiev", "Asia/Calcutta"}) {
        EXPECT_NE(AliasNamed(name), nullptr) << name;
        EXPECT_FALSE(zoneNames.count(name)) << name;
    }
    // The legacy zones are zones in the data as Debian builds it, as are the zones of zone.tab.
    for (const char* name : {"EST", "MST", "HST", "EST5EDT", "CST6CDT", "MST7MDT", "PST8PDT", "CET", "MET", "EET",
                             "WET", "Europe/Kyiv", "Europe/Oslo", "Asia/Kolkata"}) {
        EXPECT_TRUE(zoneNames.count(name)) << name;
    }
    // The Etc names count hours west of Greenwich as positive. "UTC-11" therefore leads to
    // Etc/GMT+11 with the sign turned round, while the short form "GMT+1" keeps the sign of
    // Etc/GMT+1.
    const std::map<std::string_view, std::string_view> targets{
        {"US/Eastern", "America/New_York"},
        {"UTC", "Etc/UTC"},  // the tz link, not the Windows name's Etc/GMT
        {"GMT", "Etc/GMT"},
        {"AUS Eastern Standard Time", "Australia/Sydney"},
        {"Israel Standard Time", "Asia/Jerusalem"},
        {"India Standard Time", "Asia/Kolkata"},  // the Windows list names the link Asia/Calcutta
        {"FLE Standard Time", "Europe/Kyiv"},     // and the link Europe/Kiev
        {"America/Montreal", "America/Toronto"},
        {"UTC-11", "Etc/GMT+11"},
        {"UTC+12", "Etc/GMT-12"},
        {"UTC-02", "Etc/GMT+2"},
        {"Line Islands Standard Time", "Pacific/Kiritimati"},
        {"GMT+1", "Etc/GMT+1"},
        {"GMT+12", "Etc/GMT+12"},
        {"GMT-14", "Etc/GMT-14"},
    };
    for (const auto& [alias, zone] : targets) {
        // ASSERT leaves the test at a missing alias, because the next line dereferences the
        // result.
        ASSERT_NE(AliasNamed(alias), nullptr) << alias;
        EXPECT_EQ(AliasNamed(alias)->FAliasTo->FName, zone) << alias;
    }
    std::size_t gmtForms = 0, withBlank = 0;
    for (const TZoneAlias& alias : ZoneAliases) {
        // "GMT+0" and "GMT-0" are tz links.
        if ((alias.FName.starts_with("GMT+") || alias.FName.starts_with("GMT-")) && alias.FName.substr(4) != "0") ++gmtForms;
        if (alias.FName.find(' ') != std::string_view::npos) ++withBlank;
    }
    // GMT+1 to GMT+12 are 12 forms and GMT-1 to GMT-14 are 14, together 26.
    EXPECT_EQ(gmtForms, 26u);
    // A blank marks a Windows name, as tz names have none. Windows names such as "UTC-11" have no
    // blank either and are not in this count.
    EXPECT_EQ(withBlank, 97u);
}

TEST(TZDBData, PeriodsAreConsecutiveAndEndIn9999)
{
    // Where the next zone's periods must begin. Moving it on by each count, and comparing it with
    // the table's end after the loop, proves that the zones divide the table in order without gap,
    // overlap or leftover.
    const TPeriod* next = Periods.data();
    for (const TZone& zone : Zones) {
        EXPECT_EQ(zone.FFirstPeriod, next);
        EXPECT_GE(zone.FCount, 1);
        EXPECT_LE(zone.FCount, 25);
        next += zone.FCount;
        EXPECT_EQ(PeriodsOf(zone).back().FUntilYear, 9999) << zone.FName;
        // Only the last period may run to 9999, or the ones after it could never apply. For a zone
        // with a single period, such as Etc/UTC, the span is empty and nothing is checked.
        for (const TPeriod& period : PeriodsOf(zone).first(PeriodsOf(zone).size() - 1)) EXPECT_LT(period.FUntilYear, 9999);
    }
    EXPECT_EQ(next, Periods.data() + Periods.size());
    // Shows that the upper bound of 25 in the loop is reached and not merely a generous limit.
    EXPECT_EQ(TableZone("America/Tijuana").FCount, 25);
}

// Every tz rule name is one family that all its zones share, every Rule line one year-bound rule,
// and equal transitions are one rule record.
TEST(TZDBData, RulesAreShared)
{
    // The same running pointer as for the periods: the families must cover the year-bound rules
    // one after another, up to the table's end.
    const TYearBoundRule* next = YearBoundRules.data();
    for (const TRuleFamily& family : RuleFamilies) {
        EXPECT_EQ(family.FFirstRule, next);
        next += family.FCount;
    }
    EXPECT_EQ(next, YearBoundRules.data() + YearBoundRules.size());
    // Compares addresses, so two families with equal contents would not pass.
    EXPECT_EQ(PeriodsOf(TableZone("Europe/London")).back().FRuleFamily,
              PeriodsOf(TableZone("Europe/Berlin")).back().FRuleFamily);

    // Both maps are keyed by the record's address: how many year-bound rules use it, and which
    // families they belong to.
    std::map<const TRule*, int> lines;
    std::map<const TRule*, std::set<const TRuleFamily*>> families;
    for (const TRuleFamily& family : RuleFamilies) {
        for (const TYearBoundRule& rule : RulesOf(family)) {
            ++lines[rule.FRule];
            families[rule.FRule].insert(&family);
        }
    }
    // As many records in use as there are in the table, so none is left without a line that refers
    // to it.
    EXPECT_EQ(lines.size(), Rules.size());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto& e) { return e.second > 1; }), 297);
    // Lower than the 297 above because a record used twice within one family counts there but not
    // here.
    EXPECT_EQ(std::count_if(families.begin(), families.end(), [](const auto& e) { return e.second.size() > 1; }), 217);
    // Compares by value where the maps above compare by address. The set drops a tuple it already
    // holds, so an equal size proves that no two records are the same.
    std::set<std::tuple<int, int, int, int, std::int64_t, int, std::int64_t, std::string_view>> distinct;
    for (const TRule& r : Rules) {
        distinct.insert({r.FInMonth, int(r.FOnDay->FDayType), r.FOnDay->FFixedDay, r.FOnDay->FDayIndex, r.FAt,
                         int(r.FAtMode), r.FOffset, r.FFmtPart});
    }
    EXPECT_EQ(distinct.size(), Rules.size());
}

TEST(TZDBData, TellingRows)
{
    const auto newYork = PeriodsOf(TableZone("America/New_York"));
    ASSERT_EQ(newYork.size(), 6u);
    // Local mean time, 4:56:02 behind UTC: 4 * 3600 + 56 * 60 + 2 = 17762 seconds.
    EXPECT_EQ(newYork[0].FOffset, -17762);
    EXPECT_EQ(newYork[0].FFmtStr, "LMT");
    EXPECT_EQ(newYork[0].FUntilYear, 1883);
    EXPECT_EQ(newYork[0].FUntilMonth, 11);
    EXPECT_EQ(newYork[0].FUntilDay->FDayType, TDayType::dtFixed);
    EXPECT_EQ(newYork[0].FUntilDay->FFixedDay, 18);
    EXPECT_EQ(newYork[0].FUntilTime, 17 * 3600);  // "1883 Nov 18 17:00u", noon at the 75th meridian
    EXPECT_EQ(newYork[0].FUntilTimeMode, TTimeMode::trUniversal);
    EXPECT_EQ(newYork[5].FOffset, -18000);
    // The rule's letters take the place of %s: "D" from the March rule gives EDT, "S" from the
    // November one EST.
    EXPECT_EQ(newYork[5].FFmtStr, "E%sT");
    const auto us = RulesOf(*newYork[5].FRuleFamily);
    const TYearBoundRule& march = us[us.size() - 2];
    const TYearBoundRule& november = us[us.size() - 1];
    EXPECT_EQ(march.FStart, 2007);
    EXPECT_EQ(march.FEnd, 9999);
    EXPECT_EQ(march.FRule->FInMonth, 3);
    EXPECT_EQ(march.FRule->FOnDay->FDayType, TDayType::tdNthOfMonth);
    // Weekday 7 is Sunday. With day index 8 this is the first Sunday on or after the 8th, which
    // falls on the 8th to the 14th and so is the second Sunday of March.
    EXPECT_EQ(march.FRule->FOnDay->FNthDayOfWeek, 7);
    EXPECT_EQ(march.FRule->FOnDay->FDayIndex, 8);
    EXPECT_EQ(march.FRule->FAt, 7200);
    EXPECT_EQ(march.FRule->FAtMode, TTimeMode::trLocal);
    EXPECT_EQ(march.FRule->FOffset, 3600);
    EXPECT_EQ(march.FRule->FFmtPart, "D");
    EXPECT_EQ(november.FRule->FInMonth, 11);
    // The first Sunday on or after the 1st, so the 1st to the 7th.
    EXPECT_EQ(november.FRule->FOnDay->FDayIndex, 1);
    EXPECT_EQ(november.FRule->FOffset, 0);
    EXPECT_EQ(november.FRule->FFmtPart, "S");

    const auto london = PeriodsOf(TableZone("Europe/London"));
    ASSERT_EQ(london.size(), 5u);
    // Here the hour ahead is the period's own offset and not a saving, so no rule family is
    // attached although the name is BST.
    EXPECT_EQ(london[2].FOffset, 3600);
    EXPECT_EQ(london[2].FFmtStr, "BST");
    EXPECT_EQ(london[2].FRuleFamily, nullptr);
    EXPECT_EQ(london[2].FUntilTime, 7200);
    EXPECT_EQ(london[2].FUntilTimeMode, TTimeMode::trUniversal);
    // A format with a slash holds both names, standard time first, and needs no letters from the
    // rule.
    EXPECT_EQ(london[4].FFmtStr, "GMT/BST");
    const auto eu = RulesOf(*london[4].FRuleFamily);
    EXPECT_EQ(eu[eu.size() - 2].FRule->FOnDay->FDayType, TDayType::dtLastOfMonth);
    EXPECT_EQ(eu[eu.size() - 2].FRule->FOnDay->FLastDayOfWeek, 7);
    EXPECT_EQ(eu[eu.size() - 2].FRule->FAtMode, TTimeMode::trUniversal);
    EXPECT_EQ(eu[eu.size() - 1].FStart, 1996);
    EXPECT_EQ(eu[eu.size() - 1].FRule->FFmtPart, "");

    // Both Melbourne rules are at 2:00 standard time: with the time mode left out of the sharing
    // key, April would take another family's 2:00 wall-clock record and change an hour late.
    const auto melbourne = RulesOf(*PeriodsOf(TableZone("Australia/Melbourne")).back().FRuleFamily);
    EXPECT_EQ(melbourne[melbourne.size() - 2].FRule->FInMonth, 4);
    EXPECT_EQ(melbourne[melbourne.size() - 2].FRule->FAtMode, TTimeMode::trStandard);
    EXPECT_EQ(melbourne[melbourne.size() - 1].FRule->FAtMode, TTimeMode::trStandard);

    const auto kolkata = PeriodsOf(TableZone("Asia/Kolkata"));
    EXPECT_EQ(kolkata.back().FOffset, 19800);
    EXPECT_EQ(kolkata.back().FRuleFamily, nullptr);
    EXPECT_EQ(kolkata[1].FUntilYear, 1870);  // "1870": 1 January
    EXPECT_EQ(kolkata[1].FUntilMonth, 1);
    EXPECT_EQ(kolkata[1].FUntilDay, nullptr);
    // The saving comes on top of the period's offset: 19800 + 3600 = 23400 seconds, the +0630 of
    // the source line.
    EXPECT_EQ(kolkata[4].FFixedSave, 3600);  // "5:30 1:00 +0630 1942 May 15"
    EXPECT_EQ(kolkata[4].FRuleFamily, nullptr);

    const auto utc = PeriodsOf(TableZone("Etc/UTC"));
    ASSERT_EQ(utc.size(), 1u);
    EXPECT_EQ(utc[0].FOffset, 0);
    EXPECT_EQ(utc[0].FFmtStr, "UTC");
}

std::string ModeText(TTimeMode mode)
{
    return mode == TTimeMode::trLocal ? "w" : mode == TTimeMode::trStandard ? "s" : "u";
}

// A missing day becomes "-" and not "1", so the dump keeps "no day given" apart from a written
// 1st. The March rule of New York reads "7>=8", London's last Sunday "last7".
std::string DayText(const TRelativeDay* day)
{
    if (!day) return "-";
    switch (day->FDayType) {
    case TDayType::dtFixed: return std::to_string(day->FFixedDay);
    case TDayType::dtLastOfMonth: return "last" + std::to_string(day->FLastDayOfWeek);
    case TDayType::tdNthOfMonth: return std::to_string(day->FNthDayOfWeek) + ">=" + std::to_string(day->FDayIndex);
    }
    return "?";
}

// Records are named by their position in their table, never by address, so the text is the same on
// every run. One record added or removed near the start of a table renumbers those after it, and a
// small change can then touch many lines of the dump.
std::string Dump()
{
    std::ostringstream out;
    for (const TRule& r : Rules) {
        out << "rule " << &r - Rules.data() << ": " << r.FInMonth << " " << DayText(r.FOnDay) << " " << r.FAt
            << ModeText(r.FAtMode) << " save " << r.FOffset << " '" << r.FFmtPart << "'\n";
    }
    for (const TRuleFamily& f : RuleFamilies) {
        out << "family " << &f - RuleFamilies.data() << ":\n";
        for (const TYearBoundRule& y : RulesOf(f)) out << "  " << y.FStart << "-" << y.FEnd << " rule " << y.FRule - Rules.data() << "\n";
    }
    for (const TZone& z : Zones) {
        out << "zone " << z.FName << "\n";
        for (const TPeriod& p : PeriodsOf(z)) {
            out << "  " << p.FOffset << " ";
            // The family takes precedence: where a period has one, its FFixedSave is not written
            // and the comparison does not cover it.
            if (p.FRuleFamily) {
                out << "family " << p.FRuleFamily - RuleFamilies.data();
            } else {
                out << "save " << p.FFixedSave;
            }
            out << " '" << p.FFmtStr << "' until " << p.FUntilYear << "-" << p.FUntilMonth << "-" << DayText(p.FUntilDay)
                << " " << p.FUntilTime << ModeText(p.FUntilTimeMode) << "\n";
        }
    }
    for (const TZoneAlias& a : ZoneAliases) out << "alias " << a.FName << " -> " << a.FAliasTo->FName << "\n";
    return out.str();
}

// To accept a deliberate change, copy the file named in the failure over the kept one.
TEST(TZDBData, DumpMatchesTheKeptOne)
{
    const std::filesystem::path kept = std::filesystem::path(KELVARA_TEST_DATA_DIR) / "kelvapp-addin" / "tzdb-tables.txt";
    const std::string expected = test::ReadFile(kept);
    const std::string actual = Dump();
    // A plain comparison instead of EXPECT_EQ keeps the two long texts out of the failure message,
    // which gives the two paths instead.
    if (actual != expected) {
        // Into the current folder (the build tree under CTest): the temporary folder goes with the run.
        const auto written = std::filesystem::absolute("tzdb-tables.txt");
        // The unnamed stream is closed at the end of this statement, so the file is written out
        // before the failure points to it.
        std::ofstream(written) << actual;
        ADD_FAILURE() << "the tables differ from " << kept << "; this build's dump is " << written;
    }
}

}  // namespace
}  // namespace kelvara::tzdb
