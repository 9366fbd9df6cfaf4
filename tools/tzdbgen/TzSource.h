// The tz source files as the generator reads them: Rule, Zone and Link lines in zic's full syntax
// (the "rearguard" form, which writes no negative daylight saving), parsed into plain values. Only
// what the zone tables keep is read; forms the tables have no kind for are turned into ones they
// have where that is exact, and anything else is an error, so that a new release never turns
// silently into wrong tables.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvara::tzdbgen {

// Raised with "file:line: what" for any line the generator cannot take.
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TimeMode { Local, Standard, Universal };

struct DaySpec {
    enum class Kind { None, Fixed, LastWeekday, WeekdayOnOrAfter };
    Kind kind = Kind::None;
    int weekday = 0;  // 1 = Monday ... 7 = Sunday
    int day = 0;      // Fixed: the day; WeekdayOnOrAfter: the day to start from

    friend bool operator==(const DaySpec&, const DaySpec&) = default;
    friend auto operator<=>(const DaySpec&, const DaySpec&) = default;
};

struct RuleLine {
    std::string name;
    int from = 0, to = 0;  // "max" is 9999
    int month = 1;
    DaySpec on;
    std::int64_t at = 0;
    TimeMode atMode = TimeMode::Local;
    std::int64_t save = 0;
    std::string letters;  // "-" is empty
};

struct ZoneLine {
    std::int32_t offset = 0;
    std::string rules;          // a rule name, or empty for "-" and for a fixed saving
    std::int32_t fixedSave = 0;
    std::string format;
    bool hasUntil = false;
    int untilYear = 9999, untilMonth = 1;
    DaySpec untilDay;
    std::int64_t untilTime = 0;
    TimeMode untilMode = TimeMode::Local;
};

struct ZoneSource {
    std::string name;
    std::vector<ZoneLine> lines;
};

struct LinkLine {
    std::string target;
    std::string name;
};

struct TzSource {
    std::vector<RuleLine> rules;  // in source order
    std::vector<ZoneSource> zones;
    std::vector<LinkLine> links;

    // Adds the lines of one tz source file.
    void read(const std::string& path);
};

// "Windows name<TAB>tz name" lines.
struct WindowsZone {
    std::string windowsName;
    std::string tzName;
};
std::vector<WindowsZone> readWindowsZones(const std::string& path);

}  // namespace kelvara::tzdbgen
