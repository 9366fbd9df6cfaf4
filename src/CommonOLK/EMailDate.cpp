#include "CommonOLK/EMailDate.h"

#include <algorithm>
#include <string>

#include "Common/Logging.h"
#include "CommonOLK/HeaderFields.h"
#include "CommonOLK/RegularExpression.h"
#include "CommonUtils/CommonUtils.h"
#include "platform/Conversions.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

// An RFC 5322 date: [weekday ","] day month year time, groups 1 to 5. Blanks may be any run of
// white space, line ends of folded headers included, also around the time's colons (obsolete
// syntax). The runs are possessive (what follows
// each never starts with white space), which keeps the engine from backtracking through them.
// Years of two and three digits are the obsolete forms that RFC 5322 still asks readers to take.
constexpr std::string_view DatePattern =
    R"((?:([a-z][a-z][a-z]),\s*+)?([0-9]?[0-9])\s++([a-z][a-z][a-z])\s++([0-9][0-9][0-9]?[0-9]?)\s++)"
    R"(([0-9][0-9]\s*+:\s*+[0-9][0-9](?:\s*+:\s*+[0-9][0-9])?))";
// Group 6: the zone, as digits, as one of the obsolete names, or as a military letter (any letter
// but J); a name must not run on into further letters ("UTX" is no zone).
constexpr std::string_view ZonePattern =
    R"(([\+-][0-9][0-9][0-9][0-9]|(?:GMT|UT|[ECMP][SD]T|[A-IK-Z])(?![a-z])))";

// The offsets that exist run from -1200 to +1400, minutes 00 to 59. Digits beyond them ("+9959",
// "-1400", "+1430") were written by a broken clock and tell no more of where the sender is than
// "-0000".
constexpr std::string_view UsableOffsetPattern =
    R"((?:\+(?:(?:0[0-9]|1[0-3])[0-5][0-9]|1400)|-(?:(?:0[0-9]|1[01])[0-5][0-9]|1200)))";

// The zones that tell an offset: ZonePattern less "-0000", the military letters and the offsets
// that do not exist. A server that writes those knows the instant but not where it is, so its
// date cannot stand for the sender's.
const std::string& KnownZonePattern()
{
    static const std::string pattern =
        "((?!-0000)" + std::string(UsableOffsetPattern) + R"(|(?:GMT|UT|[ECMP][SD]T)(?![a-z])))";
    return pattern;
}

// The offset of digits that exist; "-0000" for others.
std::string UsableOffset(const std::string& digits)
{
    static const RegularExpression usable(R"(\A)" + std::string(UsableOffsetPattern) + R"(\z)", 0);
    return usable.Search(digits) ? digits : "-0000";
}

// The offsets of the obsolete zone names. The military letters were defined with their signs the
// wrong way round, so RFC 5322 reads them as "-0000": a time without a known offset.
std::string OffsetOfZoneName(const std::string& name)
{
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"GMT", "+0000"}, {"UT", "+0000"},  {"EST", "-0500"}, {"EDT", "-0400"}, {"CST", "-0600"},
        {"CDT", "-0500"}, {"MST", "-0700"}, {"MDT", "-0600"}, {"PST", "-0800"}, {"PDT", "-0700"},
    };
    for (const auto& [zone, offset] : names)
        if (AnsiSameText(name, zone)) return std::string(offset);
    return "-0000";
}

const RegularExpression& DateRegex(TLongDateTimeType type)
{
    constexpr unsigned options = RegularExpression::Caseless | RegularExpression::DotAll;
    static const RegularExpression outlook(std::string(DatePattern) + R"((?:\s*+)" + std::string(ZonePattern) + ")?",
                                           options);
    // Group 7, a comment after the offset, is accepted and not used.
    static const RegularExpression received(
        std::string(DatePattern) + R"(\s*+)" + std::string(ZonePattern) + R"(\s*+(\(.*\))?)", options);
    return type == ldttOutlook ? outlook : received;
}

// The date after the last ";" that is followed by one with a known offset, in the "Received:" fields
// of a header block, whatever the field's shape ("from a by b", "by b", "from a"). Group 1 is the
// date.
const RegularExpression& ReceivedRegex()
{
    static const RegularExpression regex(
        R"(\A(?>.*?Received:).*;\s++()" + std::string(DatePattern) + R"(\s*+)" + KnownZonePattern() +
            R"((?:\s*+\(.*?\))?))",
        RegularExpression::Caseless | RegularExpression::DotAll | RegularExpression::Multiline |
            RegularExpression::AnyNewline);
    return regex;
}

// The year a date writes: two digits 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999, and three
// digits count from 1900 (a year 2000 written by "year - 1900" code gives 100).
int FullYear(const std::string& yearText)
{
    const int year = StrToInt(yearText);
    if (yearText.size() == 2) return year < 50 ? 2000 + year : 1900 + year;
    if (yearText.size() == 3) return 1900 + year;
    return year;
}

// The month of its name, without regard to case (1 to 12), or 0.
int MonthOfName(const std::string& name)
{
    const auto& months = EnglishShortMonthNames;
    const auto found = std::find_if(months.begin(), months.end(), [&](std::string_view m) { return AnsiSameText(m, name); });
    return found == months.end() ? 0 : static_cast<int>(found - months.begin()) + 1;
}

// The date-time of a match of DatePattern and ZonePattern whose groups begin at `weekday`: the
// date's own search and the received block's (where the whole date is a group before them) read
// the same groups, so a date found in a header block is not parsed again.
TDateTime DateOfMatch(const RegularExpression::Match& match, int weekday, std::string& offset)
{
    std::string yearText = match.Group(weekday + 3);
    int year = FullYear(yearText);
    if (year < 1900 || year > 2500)
        throw EConvertError(Format("Bad year value %s. Our limits are 1900..2500.", {yearText}));

    std::string monthText = match.Group(weekday + 2);
    const int month = MonthOfName(monthText);
    if (month == 0)
        throw EConvertError(Format("Bad month value: %s", {monthText}));

    std::string dayText = match.Group(weekday + 1);
    int day = StrToInt(dayText);
    if (day == 0 || day > DaysInAMonth(year, month))
        throw EConvertError(Format("Bad day value: %s for year %d and month %d", {dayText, year, month}));

    std::string time = match.Group(weekday + 4);  // hh:nn or hh:nn:ss, with blanks around the colons
    std::erase_if(time, [](char c) { return c != ':' && (c < '0' || c > '9'); });
    int hour = StrToInt(time.substr(0, 2));
    int minute = StrToInt(time.substr(3, 2));
    int second = time.size() > 5 ? StrToInt(time.substr(6, 2)) : 0;
    TDateTime result = EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);

    if (match.HasGroup(weekday + 5)) {
        std::string zone = match.Group(weekday + 5);
        offset = zone[0] == '+' || zone[0] == '-' ? UsableOffset(zone) : OffsetOfZoneName(zone);
    }
    return result;
}

}  // namespace

TDateTime LongDateStrToDateTime(std::string_view text, TLongDateTimeType type, std::string& offset)
{
    offset.clear();
    auto match = DateRegex(type).Search(text);
    if (!match)
        throw EConvertError(Format("Unsupported long date time format: \"%s\"", {QuoteExcerpt(text)}));
    return DateOfMatch(*match, 1, offset);
}

TDateTime GetDateTimeFromReceived(std::string_view text, std::string& offset)
{
    offset.clear();
    // Only the hops count: other fields that carry a date after a ";" ("X-Received:", signatures)
    // come after them and would stand for the oldest hop.
    std::string hops;
    for (const THeaderField& field : HeaderFields(text, "Received")) hops += "Received:" + field.Body() + "\r\n";
    auto match = ReceivedRegex().Search(hops);
    if (!match)
        throw EConvertError("Unsupported received header format: " + QuoteExcerpt(text));
    LogFmt("GetDateTimeFromReceived parsed value: \"%s\"", {match->Group(1)}, lvDebug);
    return DateOfMatch(*match, 2, offset);
}

}  // namespace kelvara
