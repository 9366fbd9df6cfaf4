// tzdbgen: turns the tz source files and the list of Windows zone names into the constant tables of
// the built-in zone database (src/kelvapp-addin/TZDBData.h), written as one C++ source file.
//
//   tzdbgen OUTPUT.cpp RELEASE WINDOWS_ZONES.txt TZ_SOURCE_FILE...
//
// RELEASE names the tz release of the source files ("2025b"); the tables carry it, so that tests
// can tell whether the machine's zone data is the same release.
//
// Records are shared wherever the tables allow it: one rule family per tz rule name, one rule record
// per distinct transition (month, day, time, time mode, saving, letters), one day record per
// distinct day. The output depends only on the input, so a rebuild from the same data gives the
// same file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "TzSource.h"

namespace kelvara::tzdbgen {
namespace {

std::string upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return r;
}

std::string quoted(std::string_view s)
{
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r + "\"";
}

const char* modeName(TimeMode m)
{
    switch (m) {
    case TimeMode::Local: return "TTimeMode::trLocal";
    case TimeMode::Standard: return "TTimeMode::trStandard";
    case TimeMode::Universal: return "TTimeMode::trUniversal";
    }
    return "";
}

class TableBuilder {
public:
    TableBuilder(std::string release, const TzSource& source, const std::vector<WindowsZone>& windows)
        : release_(std::move(release))
    {
        buildRules(source);
        buildZones(source);
        buildAliases(source, windows);
    }

    void write(std::ostream& out) const;

private:
    using RuleKey = std::tuple<int, int, std::int64_t, TimeMode, std::int64_t, std::string>;

    struct Family {
        std::string name;
        std::vector<std::size_t> lines;  // indexes into yearRules_
    };
    struct YearRule {
        int start, end;
        std::size_t rule;
    };
    struct Period {
        const ZoneLine* line;
        int family;  // -1: none
        int untilDay;  // -1: none
    };
    struct Zone {
        std::string name;
        std::size_t firstPeriod, count;
    };
    struct Alias {
        std::string name;
        std::size_t zone;
    };

    int dayIndex(const DaySpec& d)
    {
        if (d.kind == DaySpec::Kind::None) return -1;
        auto [it, added] = dayIds_.try_emplace(d, days_.size());
        if (added) days_.push_back(d);
        return static_cast<int>(it->second);
    }

    void buildRules(const TzSource& source)
    {
        std::map<std::string, std::size_t> familyIds;
        for (const RuleLine& r : source.rules) {
            auto [it, added] = familyIds.try_emplace(r.name, families_.size());
            if (added) families_.push_back({r.name, {}});
        }
        // A family's lines in source order, families in order of first appearance.
        std::vector<std::vector<const RuleLine*>> byFamily(families_.size());
        for (const RuleLine& r : source.rules) byFamily[familyIds[r.name]].push_back(&r);
        std::map<RuleKey, std::size_t> ruleIds;
        for (std::size_t f = 0; f < families_.size(); ++f) {
            for (const RuleLine* r : byFamily[f]) {
                const int day = dayIndex(r->on);
                RuleKey key{r->month, day, r->at, r->atMode, r->save, r->letters};
                auto [it, added] = ruleIds.try_emplace(key, rules_.size());
                if (added) rules_.push_back({r, day});
                families_[f].lines.push_back(yearRules_.size());
                yearRules_.push_back({r->from, r->to, it->second});
            }
        }
        familyIds_ = std::move(familyIds);
    }

    void buildZones(const TzSource& source)
    {
        std::vector<const ZoneSource*> sorted;
        for (const ZoneSource& z : source.zones) sorted.push_back(&z);
        std::sort(sorted.begin(), sorted.end(),
                  [](const ZoneSource* a, const ZoneSource* b) { return upper(a->name) < upper(b->name); });
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            if (upper(sorted[i - 1]->name) == upper(sorted[i]->name))
                throw SourceError("zone \"" + sorted[i]->name + "\" is defined twice");
        }
        for (const ZoneSource* z : sorted) {
            zoneIds_[z->name] = zones_.size();
            zones_.push_back({z->name, periods_.size(), z->lines.size()});
            for (std::size_t i = 0; i < z->lines.size(); ++i) {
                const ZoneLine& line = z->lines[i];
                if (line.hasUntil == (i + 1 == z->lines.size()))
                    throw SourceError("zone \"" + z->name + "\": only its last line may lack an UNTIL");
                int family = -1;
                if (!line.rules.empty()) {
                    auto it = familyIds_.find(line.rules);
                    if (it == familyIds_.end())
                        throw SourceError("zone \"" + z->name + "\" uses unknown rules \"" + line.rules + "\"");
                    family = static_cast<int>(it->second);
                }
                periods_.push_back({&line, family, dayIndex(line.untilDay)});
            }
        }
    }

    // A link may name another link; follow the chain a few steps to the zone.
    std::size_t resolve(const std::map<std::string, std::string>& links, std::string name) const
    {
        for (int step = 0; step < 8; ++step) {
            if (auto z = zoneIds_.find(name); z != zoneIds_.end()) return z->second;
            auto l = links.find(name);
            if (l == links.end()) break;
            name = l->second;
        }
        throw SourceError("\"" + name + "\" names no zone");
    }

    void buildAliases(const TzSource& source, const std::vector<WindowsZone>& windows)
    {
        std::map<std::string, std::string> links;
        for (const LinkLine& l : source.links) {
            if (!links.emplace(l.name, l.target).second) throw SourceError("link \"" + l.name + "\" is defined twice");
        }
        std::map<std::string, std::size_t> aliases;
        for (const LinkLine& l : source.links) aliases[l.name] = resolve(links, l.target);
        // A Windows name that is also a tz link ("UTC") keeps the link's zone.
        for (const WindowsZone& w : windows) aliases.try_emplace(w.windowsName, resolve(links, w.tzName));
        // "GMT+5" is Etc/GMT+5: the same sign as the Etc names, which is five hours behind UTC.
        for (int h = 1; h <= 14; ++h) {
            for (const char* sign : {"+", "-"}) {
                if (*sign == '+' && h > 12) continue;
                const std::string suffix = sign + std::to_string(h);
                aliases.try_emplace("GMT" + suffix, resolve(links, "Etc/GMT" + suffix));
            }
        }
        std::map<std::string, std::size_t> folded;
        for (const auto& [name, zone] : aliases) {
            for (const Zone& z : zones_) {
                if (upper(z.name) == upper(name)) throw SourceError("alias \"" + name + "\" has the name of a zone");
            }
            auto [it, added] = folded.try_emplace(upper(name), zone);
            if (!added && it->second != zone)
                throw SourceError("aliases \"" + name + "\" differ only in case but name different zones");
            aliases_.push_back({name, zone});  // std::map order: by character code
        }
    }

    void writeDay(std::ostream& out, const DaySpec& d) const
    {
        switch (d.kind) {
        case DaySpec::Kind::Fixed:
            out << "{.FDayType = TDayType::dtFixed, .FFixedDay = " << d.day << ", .FDayIndex = 0}";
            break;
        case DaySpec::Kind::LastWeekday:
            out << "{.FDayType = TDayType::dtLastOfMonth, .FLastDayOfWeek = " << d.weekday << ", .FDayIndex = 0}";
            break;
        case DaySpec::Kind::WeekdayOnOrAfter:
            out << "{.FDayType = TDayType::tdNthOfMonth, .FNthDayOfWeek = " << d.weekday
                << ", .FDayIndex = " << d.day << "}";
            break;
        case DaySpec::Kind::None: break;
        }
    }

    static std::string ref(const char* table, int index)
    {
        if (index < 0) return "nullptr";
        std::string r = "&";
        return r.append(table).append("[").append(std::to_string(index)).append("]");
    }

    std::string release_;
    std::map<DaySpec, std::size_t> dayIds_;
    std::vector<DaySpec> days_;
    std::map<std::string, std::size_t> familyIds_;
    std::vector<Family> families_;
    std::vector<YearRule> yearRules_;
    std::vector<std::pair<const RuleLine*, int>> rules_;  // the first line of each distinct rule, its day
    std::map<std::string, std::size_t> zoneIds_;
    std::vector<Zone> zones_;
    std::vector<Period> periods_;
    std::vector<Alias> aliases_;
};

void TableBuilder::write(std::ostream& out) const
{
    out << "// Generated by tools/tzdbgen from tz release " << release_ << " (data/tz" << release_ << "): do not edit.\n"
           "#include \"kelvapp-addin/TZDBData.h\"\n\n"
           "namespace kelvara::tzdb {\n"
           "namespace {\n\n";

    out << "constinit const TRelativeDay kRelativeDays[] = {\n";
    for (const DaySpec& d : days_) {
        out << "    ";
        writeDay(out, d);
        out << ",\n";
    }
    out << "};\n\n";

    out << "constinit const TRule kRules[] = {\n";
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const auto& [r, day] = rules_[i];
        out << "    {" << r->month << ", " << ref("kRelativeDays", day) << ", " << r->at << ", "
            << modeName(r->atMode) << ", " << r->save << ", " << quoted(r->letters) << "},\n";
    }
    out << "};\n\n";

    out << "constinit const TYearBoundRule kYearBoundRules[] = {\n";
    for (const Family& f : families_) {
        out << "    // " << f.name << "\n";
        for (std::size_t i : f.lines) {
            const YearRule& y = yearRules_[i];
            out << "    {" << y.start << ", " << y.end << ", &kRules[" << y.rule << "]},\n";
        }
    }
    out << "};\n\n";

    out << "constinit const TRuleFamily kRuleFamilies[] = {\n";
    for (const Family& f : families_) {
        out << "    {" << f.lines.size() << ", &kYearBoundRules[" << f.lines.front() << "]},  // " << f.name << "\n";
    }
    out << "};\n\n";

    out << "constinit const TPeriod kPeriods[] = {\n";
    for (const Zone& z : zones_) {
        out << "    // " << z.name << "\n";
        for (std::size_t i = z.firstPeriod; i < z.firstPeriod + z.count; ++i) {
            const Period& p = periods_[i];
            const ZoneLine& l = *p.line;
            out << "    {" << l.offset << ", " << ref("kRuleFamilies", p.family) << ", " << quoted(l.format) << ", "
                << l.untilYear << ", " << l.untilMonth << ", " << ref("kRelativeDays", p.untilDay) << ", "
                << l.untilTime << ", " << modeName(l.untilMode) << ", " << l.fixedSave << "},\n";
        }
    }
    out << "};\n\n";

    out << "constinit const TZone kZones[] = {\n";
    for (const Zone& z : zones_) {
        out << "    {" << quoted(z.name) << ", " << z.count << ", &kPeriods[" << z.firstPeriod << "]},\n";
    }
    out << "};\n\n";

    out << "constinit const TZoneAlias kZoneAliases[] = {\n";
    for (const Alias& a : aliases_) out << "    {" << quoted(a.name) << ", &kZones[" << a.zone << "]},\n";
    out << "};\n\n";

    out << "}  // namespace\n\n"
           "constinit const std::string_view Release{" << quoted(release_) << "};\n"
           "constinit const std::span<const TZone> Zones{kZones};\n"
           "constinit const std::span<const TZoneAlias> ZoneAliases{kZoneAliases};\n"
           "constinit const std::span<const TPeriod> Periods{kPeriods};\n"
           "constinit const std::span<const TRuleFamily> RuleFamilies{kRuleFamilies};\n"
           "constinit const std::span<const TYearBoundRule> YearBoundRules{kYearBoundRules};\n"
           "constinit const std::span<const TRule> Rules{kRules};\n"
           "constinit const std::span<const TRelativeDay> RelativeDays{kRelativeDays};\n\n"
           "}  // namespace kelvara::tzdb\n";
}

}  // namespace
}  // namespace kelvara::tzdbgen

int main(int argc, char** argv)
{
    using namespace kelvara::tzdbgen;
    if (argc < 5) {
        std::cerr << "usage: tzdbgen OUTPUT.cpp RELEASE WINDOWS_ZONES.txt TZ_SOURCE_FILE...\n";
        return 2;
    }
    try {
        const std::string release = argv[2];
        if (release.empty() || !std::all_of(release.begin(), release.end(), [](unsigned char c) { return std::isalnum(c); }))
            throw SourceError("bad release name \"" + release + "\"");
        TzSource source;
        for (int i = 4; i < argc; ++i) source.read(argv[i]);
        const TableBuilder tables(release, source, readWindowsZones(argv[3]));
        std::ostringstream text;
        tables.write(text);
        // Written under a temporary name and renamed, so that a failed run leaves no half file behind.
        const std::string output = argv[1];
        const std::string temporary = output + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text.str();
            if (!out.flush()) throw SourceError(temporary + ": cannot write");
        }
        if (std::rename(temporary.c_str(), output.c_str()) != 0) throw SourceError(output + ": cannot write");
    } catch (const std::exception& e) {
        std::cerr << "tzdbgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
