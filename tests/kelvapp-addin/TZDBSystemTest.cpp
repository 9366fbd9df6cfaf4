// The built-in zone tables against the machine's own zone data (/usr/share/zoneinfo, or TZDIR),
// read through glibc: for every name of the tables that the machine has, the UTC offset and the
// daylight flag one second before and at each change (the machine's and ours) and at instants
// spread over 1970 to 2037. The machine's data must be the release the tables come from; with
// another release the test is skipped, naming both.
//
// The machine's data is the tz source's main form, the tables' the rearguard form: both give the
// same offset at every instant, but where the main form writes a negative saving (Irish winter
// time, Morocco's Ramadan time, ...) it calls the lower offset daylight time and the higher one
// standard time, and the rearguard form the other way round. Those periods are found in the
// machine's data (a daylight time with a lower offset than the standard time next to it); there,
// and only there, the daylight flags may differ.
#include <ctime>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "kelvapp-addin/TZDB.h"
#include "kelvapp-addin/TZDBCompiledZone.h"
#include "kelvapp-addin/TZDBData.h"
#include "support/TestFiles.h"
#include "TableZone.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kUnixToDateTime = std::int64_t{25'569} * 86'400;  // 30 Dec 1899 to 1 Jan 1970, seconds
constexpr std::int64_t kFrom = 0;                                       // 1 January 1970, Unix seconds
constexpr std::int64_t kTo = 2'145'916'800;                              // 1 January 2038
// Samples between the changes: an odd step, so that they fall at every time of day and weekday.
constexpr std::int64_t kSampleStep = 6 * 86'400 + 7 * 3'600 + 13 * 60 + 17;

fs::path ZoneFolder()
{
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? fs::path(folder) : fs::path("/usr/share/zoneinfo");
}

// The release of the machine's data: the first line of tzdata.zi is "# version 2025b".
std::optional<std::string> SystemRelease()
{
    std::ifstream in(ZoneFolder() / "tzdata.zi");
    std::string line;
    if (!std::getline(in, line) || !line.starts_with("# version ")) return std::nullopt;
    return line.substr(10);
}

struct Reading {
    std::int64_t offset;
    bool daylight;
    friend bool operator==(const Reading&, const Reading&) = default;
};

// One stretch of the machine's time line, from a change to the next.
struct SystemStretch {
    std::int64_t from;  // Unix seconds; the first stretch starts before anything
    Reading reading;
};

std::uint32_t BigEndian32(const std::string& data, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(data.at(at + i));
    return v;
}

// The changes of a TZif file (version 2 or later: its 64-bit part), with what holds from each.
// glibc answers the readings; the file only tells where the changes are and what the machine's
// data calls each stretch, for finding the negative savings.
std::vector<SystemStretch> ReadTzif(const fs::path& file)
{
    const std::string data = test::ReadFile(file);
    if (data.size() < 44 || data.compare(0, 4, "TZif") != 0 || data[4] < '2') throw std::runtime_error("not TZif 2+: " + file.string());
    auto counts = [&](std::size_t header) {
        std::array<std::size_t, 6> c{};  // isut, isstd, leap, time, type, char
        for (std::size_t i = 0; i < 6; ++i) c[i] = BigEndian32(data, header + 20 + 4 * i);
        return c;
    };
    const auto v1 = counts(0);
    const std::size_t header = 44 + v1[3] * 5 + v1[4] * 6 + v1[5] + v1[2] * 8 + v1[1] + v1[0];
    const auto c = counts(header);
    const std::size_t times = header + 44, indexes = times + c[3] * 8, types = indexes + c[3];
    auto type = [&](std::size_t k) {
        return Reading{static_cast<std::int32_t>(BigEndian32(data, types + 6 * k)), data.at(types + 6 * k + 4) != 0};
    };
    std::vector<SystemStretch> stretches{{std::numeric_limits<std::int64_t>::min(), type(0)}};
    for (std::size_t i = 0; i < c[3]; ++i) {
        const std::int64_t at = static_cast<std::int64_t>(std::uint64_t{BigEndian32(data, times + 8 * i)} << 32 |
                                                          BigEndian32(data, times + 8 * i + 4));
        stretches.push_back({at, type(static_cast<unsigned char>(data.at(indexes + i)))});
    }
    return stretches;
}

// Whether the machine's data writes the stretch as part of a negative saving: it is daylight time
// with a lower offset than a standard time next to it, or standard time next to such a daylight
// time.
bool NegativeSaving(const std::vector<SystemStretch>& stretches, std::size_t i)
{
    auto negativePair = [](const Reading& a, const Reading& b) {
        return a.daylight != b.daylight && (a.daylight ? a.offset < b.offset : b.offset < a.offset);
    };
    return (i > 0 && negativePair(stretches[i].reading, stretches[i - 1].reading)) ||
           (i + 1 < stretches.size() && negativePair(stretches[i].reading, stretches[i + 1].reading));
}

class ScopedTz {
public:
    ScopedTz()
    {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
    }
    ~ScopedTz()
    {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    void Set(const fs::path& file)
    {
        setenv("TZ", (":" + file.string()).c_str(), 1);
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

Reading Glibc(std::int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) throw std::runtime_error("localtime_r failed");
    return {tm.tm_gmtoff, tm.tm_isdst > 0};
}

std::string Describe(std::int64_t unixSeconds, const Reading& r)
{
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixToDateTime(unixSeconds)) + " UTC: " + std::to_string(r.offset) +
           (r.daylight ? " daylight" : " standard");
}

struct Comparison {
    std::size_t instants = 0;
    std::size_t negativeSaving = 0;  // instants where only the daylight flag differs, as allowed
    std::vector<std::string> differences;
};

// Compares one name of the tables with the machine's file of that name.
Comparison Compare(const std::string& name, const fs::path& file)
{
    // An alias is read as the zone it stands for.
    const TBundledTimeZone& zone = TBundledTimeZone::GetTimeZone(name);
    const tzdb::TCompiledZone compiled(test::TableZone(zone.ID()));
    const std::vector<SystemStretch> system = ReadTzif(file);

    std::set<std::int64_t> instants;
    for (std::int64_t t = kFrom; t < kTo; t += kSampleStep) instants.insert(t);
    auto addChange = [&](std::int64_t at) {
        if (at < kFrom || at >= kTo) return;
        instants.insert(at - 1);
        instants.insert(at);
    };
    for (const SystemStretch& s : system) addChange(s.from);
    for (const tzdb::TCompiledRule& rule : compiled.Rules()) {
        if (rule.FStartsOn != tzdb::kNoTime) addChange(rule.FStartsOn / 1000 - kUnixToDateTime);
    }

    Comparison result;
    for (const std::int64_t t : instants) {
        ++result.instants;
        const tzdb::TCompiledRule rule = compiled.RuleAt((t + kUnixToDateTime) * 1000);
        const Reading ours{rule.TotalOffset(), rule.FOffset != 0};
        const Reading machine = Glibc(t);
        const std::int64_t contractOffset = DateTimeToUnix(zone.ToLocalTime(UnixToDateTime(t))) - t;
        if (ours == machine && contractOffset == machine.offset) continue;
        if (ours.offset == machine.offset && contractOffset == machine.offset) {
            const auto stretch = std::upper_bound(system.begin(), system.end(), t,
                                                  [](std::int64_t v, const SystemStretch& s) { return v < s.from; });
            if (NegativeSaving(system, static_cast<std::size_t>(stretch - system.begin()) - 1)) {
                ++result.negativeSaving;
                continue;
            }
        }
        result.differences.push_back(Describe(t, ours) + " (the zone object: " + std::to_string(contractOffset) +
                                     "), the machine " + Describe(t, machine));
    }
    return result;
}

TEST(TZDBSystem, EveryNameAgreesWithTheMachinesZoneData)
{
    const std::optional<std::string> release = SystemRelease();
    if (!release) GTEST_SKIP() << "skipped: no tz release found in " << ZoneFolder() / "tzdata.zi";
    if (*release != tzdb::Release)
        GTEST_SKIP() << "skipped: the machine's zone data is tz release " << *release
                     << ", the built-in tables are tz release " << tzdb::Release;

    ScopedTz tz;
    std::size_t names = 0, instants = 0;
    std::set<std::string> negative;
    for (const std::string& name : TBundledTimeZone::KnownTimeZones(true)) {
        const fs::path file = ZoneFolder() / name;
        const bool isZone = name == TBundledTimeZone::GetTimeZone(name).ID();
        // Windows names and the "GMT+n" forms are ours alone; every zone must be there.
        if (!fs::is_regular_file(file)) {
            EXPECT_FALSE(isZone) << name << " is missing from " << ZoneFolder();
            continue;
        }
        tz.Set(file);
        const Comparison c = Compare(name, file);
        ++names;
        instants += c.instants;
        if (c.negativeSaving) negative.insert(name);
        std::string text;
        for (std::size_t i = 0; i < std::min<std::size_t>(c.differences.size(), 10); ++i) text += c.differences[i] + "\n";
        EXPECT_TRUE(c.differences.empty()) << name << ": " << c.differences.size() << " differences, the first:\n" << text;
    }
    EXPECT_GE(names, tzdb::Zones.size());
    EXPECT_GT(instants, 1'000'000u);
    // The machine writes Irish winter time as a negative saving, which the tables read the other
    // way round: the allowance was needed there, and so found the periods it is for.
    EXPECT_TRUE(negative.count("Europe/Dublin"));
    std::string list;
    for (const std::string& name : negative) list += " " + name;
    RecordProperty("negative_saving_names", list);
}

}  // namespace
}  // namespace kelvara
