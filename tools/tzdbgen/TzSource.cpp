/*
 * Parses tz source text (rule, zone and link lines) into the lists of a TzSource, and a
 * tab-separated list of Windows and tz zone names into pairs. read() cuts a line into fields and
 * passes them to a LineReader, which turns single columns into values and puts the path and line
 * number in front of its errors. Forms that the tables cannot hold are rewritten into equal ones
 * where possible; otherwise a SourceError stops the reading. A zone may span several lines, so
 * read() remembers whether the last zone is still open. It appends to the lists, so several files
 * can be gathered in one object.
 */
#include "TzSource.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string_view>

namespace kelvara::tzdbgen {

namespace {

// Full names in lower case, since lookupWord compares a lower-cased word with their beginnings;
// index + 1 is the month number.
constexpr std::array<std::string_view, 12> kMonths{"january", "february", "march",     "april",
                                                   "may",     "june",     "july",      "august",
                                                   "september", "october", "november", "december"};
// The fewest days each month can have.
constexpr std::array<int, 12> kShortestMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Index + 1 is the weekday number of the tables (1 = Monday).
constexpr std::array<std::string_view, 7> kWeekdays{"monday", "tuesday",  "wednesday", "thursday",
                                                    "friday", "saturday", "sunday"};

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
}

// zic accepts any unambiguous leading part of a name ("Sept", "Sun").
template <std::size_t N>
int lookupWord(std::string_view word, const std::array<std::string_view, N>& names)
{
    const std::string w = lower(word);
    int found = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (!w.empty() && names[i].starts_with(w)) {
            // A second match makes the word ambiguous, which gives 0 just like no match: "Ma" fits
            // march and may, while "Mar" gives 3.
            if (found) return 0;
            found = static_cast<int>(i) + 1;
        }
    }
    return found;
}

// Made anew for each line that read() takes in, so that errors name the right place. The column
// parsers either return a value or leave through fail(), so callers need no error checks of their
// own.
class LineReader {
public:
    LineReader(std::string path, int lineNo) : path_(std::move(path)), line_(lineNo) {}

    [[noreturn]] void fail(const std::string& what) const
    {
        throw SourceError(path_ + ":" + std::to_string(line_) + ": " + what);
    }

    int number(std::string_view s, const char* what) const
    {
        int v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The error code catches empty text and overflow; comparing the end pointer catches
        // leftovers, as in "12x".
        if (ec != std::errc{} || p != s.data() + s.size()) fail(std::string("bad ") + what + " \"" + std::string(s) + "\"");
        return v;
    }

    int year(std::string_view s) const
    {
        const int y = number(s, "year");
        // The upper limit matches the 9999 that read() stores for "max", so no year in the data
        // can lie beyond an open end.
        if (y < 1 || y > 9999) fail("year out of range: " + std::string(s));
        return y;
    }

    int month(std::string_view s) const
    {
        const int m = lookupWord(s, kMonths);
        if (!m) fail("bad month \"" + std::string(s) + "\"");
        return m;
    }

    int weekday(std::string_view s) const
    {
        const int d = lookupWord(s, kWeekdays);
        if (!d) fail("bad weekday \"" + std::string(s) + "\"");
        return d;
    }

    // "18", "lastSun", "Sun>=8", "Sat<=30". The tables have no kind for the last weekday on or
    // before a day: such a day comes back with onOrBefore set, for the caller to turn into one.
    DaySpec day(std::string_view s, bool& onOrBefore) const
    {
        // "lastSun" gives LastWeekday with weekday 7, "Sun>=8" gives WeekdayOnOrAfter with weekday
        // 7 and day 8, and "18" gives Fixed with day 18.
        DaySpec d;
        onOrBefore = false;
        if (lower(s.substr(0, 4)) == "last") {
            d.kind = DaySpec::Kind::LastWeekday;
            d.weekday = weekday(s.substr(4));
        } else if (auto pos = s.find(">="), before = s.find("<="); pos != std::string_view::npos || before != std::string_view::npos) {
            onOrBefore = pos == std::string_view::npos;
            pos = onOrBefore ? before : pos;
            // Set for "<=" as well: "Sat<=30" leaves here as weekday 6 with day 30, which would
            // mean "on or after the 30th" if the caller ignored onOrBefore.
            d.kind = DaySpec::Kind::WeekdayOnOrAfter;
            d.weekday = weekday(s.substr(0, pos));
            d.day = number(s.substr(pos + 2), "day");
            if (d.day < 1) fail("bad day " + std::string(s));
        } else {
            d.kind = DaySpec::Kind::Fixed;
            d.day = number(s, "day");
        }
        // A last weekday has no day number of its own, so the lower limit of 1 is asked of fixed
        // days here and of the comparisons above. Whether the month really has the day is not
        // checked at this point.
        if (d.day < 0 || d.day > 31 || (d.kind == DaySpec::Kind::Fixed && d.day < 1)) fail("bad day " + std::string(s));
        return d;
    }

    // [-]h[:mm[:ss]] in seconds; "-" is zero. With a mode, a trailing w/s/u/g/z sets it.
    std::int64_t hms(std::string_view s, TimeMode* mode = nullptr) const
    {
        // The suffix has to go before the number is parsed: "2:00s" sets Standard and leaves
        // "2:00", which is 7200 seconds. Without a mode the letter stays and fails as a bad
        // number.
        if (mode) {
            *mode = TimeMode::Local;
            if (!s.empty()) {
                switch (s.back()) {
                case 'w': s.remove_suffix(1); break;
                case 's': *mode = TimeMode::Standard; s.remove_suffix(1); break;
                case 'u': case 'g': case 'z': *mode = TimeMode::Universal; s.remove_suffix(1); break;
                default: break;
                }
            }
        }
        // Tested before the sign, or a lone "-" would be taken as a minus with no number behind
        // it.
        if (s == "-") return 0;
        bool negative = false;
        // The sign is taken off first and applied to the total, because in "-0:30" the hour alone,
        // -0, would lose it; the result is -1800.
        if (!s.empty() && s.front() == '-') {
            negative = true;
            s.remove_prefix(1);
        }
        std::int64_t total = 0;
        int parts = 0;
        while (true) {
            const auto colon = s.find(':');
            const std::string_view part = s.substr(0, colon);
            const int v = number(part, "time");
            // Minutes and seconds stop at 59, but hours have no such limit, so "24:00" and beyond
            // are accepted.
            if (parts > 0 && v > 59) fail("bad time");
            total = total * 60 + v;
            ++parts;
            if (colon == std::string_view::npos) break;
            s.remove_prefix(colon + 1);
            if (parts == 3) fail("bad time");
        }
        // Scales up for the parts left out: "1:30" arrives as 90 after two parts and is multiplied
        // once to 5400; "2" is multiplied twice to 7200.
        for (; parts < 3; ++parts) total *= 60;
        return negative ? -total : total;
    }

    // Tells an amount of saving ("1:00", "-1:00") from a rule name in the RULES column; a lone "-"
    // is not an amount. The casts matter because isdigit is undefined for negative char values.
    bool isAmount(std::string_view s) const
    {
        return !s.empty() && (std::isdigit(static_cast<unsigned char>(s.front())) ||
                              (s.size() > 1 && s.front() == '-' && std::isdigit(static_cast<unsigned char>(s[1]))));
    }

private:
    std::string path_;
    int line_;
};

// The last `weekday` (1 = Monday) on or before a day of a month, which may lie in an earlier month.
std::chrono::year_month_day lastWeekdayOnOrBefore(int year, int month, int day, int weekday)
{
    const std::chrono::sys_days date{std::chrono::year{year} / month / day};
    // Days to go back, 0 to 6; adding 7 keeps the remainder from going negative. For Friday (5) on
    // or before 1 April 2013, a Monday (1), it is (1 - 5 + 7) % 7 = 3, which gives 29 March.
    const int back = (static_cast<int>(std::chrono::weekday{date}.iso_encoding()) - weekday + 7) % 7;
    return std::chrono::year_month_day{date - std::chrono::days{back}};
}

// "Sat<=30" names the same day as "Sat>=24" in every year, so it becomes that. "Fri<=1" of April
// is sometimes the 1st of April and sometimes a day of March; the tables' weekday days stay in
// their month, so each year becomes a rule of its own on its exact day.
void addRule(const LineReader& r, RuleLine rule, bool onOrBefore, std::vector<RuleLine>& rules)
{
    if (!onOrBefore) {
        rules.push_back(std::move(rule));
        return;
    }
    const int day = rule.on.day;
    // Measured against the shortest form of the month, so 29 February is refused too: it does not
    // exist in every year the rule may cover.
    if (day > kShortestMonth[static_cast<std::size_t>(rule.month - 1)]) r.fail("day beyond the end of the month");
    // From day 7 on, the seven candidate days all lie in the month. "Sat<=30" covers the 24th to
    // the 30th, so its day becomes 30 - 6 = 24; the kind is already WeekdayOnOrAfter.
    if (day >= 7) {
        rule.on.day = day - 6;
        rules.push_back(std::move(rule));
        return;
    }
    // 9999 stands for "max"; writing out one rule per year needs a real last year.
    if (rule.to == 9999) r.fail("an open-ended rule on the last weekday before a day of the month's first week");
    // The loop overwrites the rule's years, month and day, so it reads the original values from
    // this copy.
    const RuleLine pattern = rule;
    for (int year = pattern.from; year <= pattern.to; ++year) {
        const auto date = lastWeekdayOnOrBefore(year, pattern.month, day, pattern.on.weekday);
        // Happens when a day of early January falls back into December; the rule would then carry
        // the wrong year.
        if (static_cast<int>(date.year()) != year) r.fail("a rule that falls in the year before its own");
        rule.from = rule.to = year;
        rule.month = static_cast<int>(static_cast<unsigned>(date.month()));
        rule.on = {DaySpec::Kind::Fixed, 0, static_cast<int>(static_cast<unsigned>(date.day()))};
        rules.push_back(rule);
    }
}

std::vector<std::string> splitFields(const std::string& line)
{
    // Without a '#', find gives npos and substr keeps the whole line. A line of blanks or comment
    // alone yields no fields, which read() skips.
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    return fields;
}

// The columns from STDOFF on: STDOFF RULES FORMAT [UNTIL].
ZoneLine zoneLine(const LineReader& r, const std::vector<std::string>& f, std::size_t first)
{
    // first is 2 on a zone line, after the keyword and the name, and 0 on a continuation. UNTIL
    // takes up to four of the columns: year, month, day and time.
    if (f.size() < first + 3 || f.size() > first + 7) r.fail("a zone line needs 3 to 7 columns");
    ZoneLine z;
    z.offset = static_cast<std::int32_t>(r.hms(f[first]));
    const std::string& rules = f[first + 1];
    // Neither a saving nor a rule name: both members keep their initial values.
    if (rules == "-") {
    } else if (r.isAmount(rules)) {
        z.fixedSave = static_cast<std::int32_t>(r.hms(rules));
        if (z.fixedSave < 0) r.fail("negative daylight saving: use the rearguard form of the data");
    } else {
        // Only the name is stored; whether such a rule exists is not checked here, and the rule
        // may come later in the input.
        z.rules = rules;
    }
    z.format = f[first + 2];
    // The zone database expands "%s" (the rule's letters) and "%z" (the numeric offset) and shows
    // anything else as written, "/" included.
    const auto percent = z.format.find('%');
    // Allows one percent sign at most, followed by s or z: "CE%sT" passes, while "%s%s" and a
    // trailing "%" fail.
    if (percent != std::string::npos &&
        (percent + 1 == z.format.size() || (z.format[percent + 1] != 's' && z.format[percent + 1] != 'z') ||
         z.format.find('%', percent + 1) != std::string::npos))
        r.fail("unsupported format \"" + z.format + "\"");
    // UNTIL columns may be left off from the right; those missing keep the initial values of
    // ZoneLine.
    if (f.size() > first + 3) {
        z.hasUntil = true;
        z.untilYear = r.year(f[first + 3]);
        if (f.size() > first + 4) z.untilMonth = r.month(f[first + 4]);
        if (f.size() > first + 5) {
            bool onOrBefore = false;
            z.untilDay = r.day(f[first + 5], onOrBefore);
            if (onOrBefore) {
                // The year is known: the exact day, wherever it falls.
                if (!(std::chrono::year{z.untilYear} / z.untilMonth / z.untilDay.day).ok()) r.fail("day beyond the end of the month");
                // Worked out before the fields are overwritten, as it reads them. An UNTIL of 2013
                // Apr Fri<=1 becomes 2013 Mar 29, and a January day may even move the year back.
                const auto date = lastWeekdayOnOrBefore(z.untilYear, z.untilMonth, z.untilDay.day, z.untilDay.weekday);
                z.untilYear = static_cast<int>(date.year());
                z.untilMonth = static_cast<int>(static_cast<unsigned>(date.month()));
                z.untilDay = {DaySpec::Kind::Fixed, 0, static_cast<int>(static_cast<unsigned>(date.day()))};
            }
        }
        if (f.size() > first + 6) z.untilTime = r.hms(f[first + 6], &z.untilMode);
    }
    return z;
}

}  // namespace

void TzSource::read(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw SourceError(path + ": cannot open");
    std::string line;
    int lineNo = 0;
    bool inZone = false;  // the previous zone line had an UNTIL, so a continuation may follow
    while (std::getline(in, line)) {
        ++lineNo;
        const LineReader r(path, lineNo);
        const auto f = splitFields(line);
        if (f.empty()) continue;
        // Looks at the raw line, because splitFields has dropped the leading blanks. The line
        // cannot be empty here, as it produced at least one field.
        const bool continuation = std::isspace(static_cast<unsigned char>(line.front()));
        if (continuation) {
            if (!inZone) r.fail("continuation line outside a zone");
            // back() is valid because inZone is set only after a zone was added. It starts false
            // in each call, so a file cannot continue the last zone of the file before it.
            zones.back().lines.push_back(zoneLine(r, f, 0));
            inZone = zones.back().lines.back().hasUntil;
            continue;
        }
        // Any line that is not a continuation closes the zone, even if its last line had an UNTIL;
        // blank and comment lines were skipped above and leave it open.
        inZone = false;
        const std::string kind = lower(f[0]);
        if (kind == "rule") {
            if (f.size() != 10) r.fail("a rule line needs 10 columns");
            RuleLine rule;
            rule.name = f[1];
            rule.from = r.year(f[2]);
            const std::string to = lower(f[3]);
            // "only" repeats the first year and "max" becomes 9999, the value addRule takes as
            // open-ended.
            rule.to = to == "only" ? rule.from : to == "max" ? 9999 : r.year(f[3]);
            if (rule.to < rule.from) r.fail("rule ends before it starts");
            if (f[4] != "-") r.fail("rule year types are not supported");
            rule.month = r.month(f[5]);
            bool onOrBefore = false;
            rule.on = r.day(f[6], onOrBefore);
            rule.at = r.hms(f[7], &rule.atMode);
            // Read without a mode, so a letter after the amount is an error here, unlike in the
            // time column before it.
            rule.save = r.hms(f[8]);
            if (rule.save < 0) r.fail("negative daylight saving: use the rearguard form of the data");
            rule.letters = f[9] == "-" ? "" : f[9];
            // May add several rules for this one line, when a "<=" day has to be written out year
            // by year.
            addRule(r, std::move(rule), onOrBefore, rules);
        } else if (kind == "zone") {
            if (f.size() < 2) r.fail("zone without a name");
            zones.push_back({f[1], {}});
            // With nothing after the name, zoneLine itself reports the missing columns.
            zones.back().lines.push_back(zoneLine(r, f, 2));
            inZone = zones.back().lines.back().hasUntil;
        } else if (kind == "link") {
            if (f.size() != 3) r.fail("a link line needs 3 columns");
            links.push_back({f[1], f[2]});
        } else {
            r.fail("unknown line \"" + f[0] + "\"");
        }
    }
}

std::vector<WindowsZone> readWindowsZones(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw SourceError(path + ": cannot open");
    std::vector<WindowsZone> result;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Drops the CR of a CR LF ending, which would otherwise become part of the tz name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        // The first tab divides the line and both sides must have text. Names may contain blanks,
        // which is why splitFields is not used here.
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
            throw SourceError(path + ":" + std::to_string(lineNo) + ": expected \"Windows name<TAB>tz name\"");
        result.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return result;
}

}  // namespace kelvara::tzdbgen
