#include "CommonOLK/EMailDate.h"

#include <algorithm>
#include <string>

#include "Common/Logging.h"
#include "CommonOLK/RegularExpression.h"
#include "CommonUtils/CommonUtils.h"
#include "platform/Conversions.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara {

namespace {

// An RFC 5322 date: [weekday ","] day month year time, groups 1 to 5. Blanks may be any run of
// white space, line ends of folded headers included. The runs are possessive (what follows
// each never starts with white space), which keeps the engine from backtracking through them.
constexpr std::string_view DatePattern =
    R"((?:([a-z][a-z][a-z]),\s*+)?([0-9]?[0-9])\s++([a-z][a-z][a-z])\s++([0-9][0-9][0-9][0-9])\s++)"
    R"(([0-9][0-9]:[0-9][0-9](?::[0-9][0-9])?))";
// Group 6: the zone, as digits or as the names that mean UTC.
constexpr std::string_view ZonePattern = R"(([\+-][0-9][0-9][0-9][0-9]|GMT(?![a-z])|UT(?![a-z])))";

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

// The date after the last ";" that is followed by one, in the block that begins with the first
// "Received: from" (with "by" after it). Anchored at the first "Received: from": when that one
// has no date after it, no later one has, so no other start needs trying. Group 1 is the date.
const RegularExpression& ReceivedRegex()
{
    static const RegularExpression regex(
        R"(\A(?>.*?Received: from )(?>.*?\sby )(?>.*?\s).*;\s++()" + std::string(DatePattern) + R"(\s*+)" +
            std::string(ZonePattern) + R"((?:\s*+\(.*?\))?))",
        RegularExpression::Caseless | RegularExpression::DotAll | RegularExpression::Multiline |
            RegularExpression::AnyNewline);
    return regex;
}

// The date-time of a match of DatePattern and ZonePattern whose groups begin at `weekday`: the
// date's own search and the received block's (where the whole date is a group before them) read
// the same groups, so a date found in a header block is not parsed again.
TDateTime DateOfMatch(const RegularExpression::Match& match, int weekday, std::string& offset)
{
    std::string yearText = match.Group(weekday + 3);
    int year = StrToInt(yearText);
    if (year < 1900 || year > 2500)
        throw EConvertError(Format("Bad year value %s. Our limits are 1900..2500.", {yearText}));

    std::string monthText = match.Group(weekday + 2);
    const auto& months = EnglishShortMonthNames;
    auto found = std::find(months.begin(), months.end(), monthText);
    if (found == months.end())
        throw EConvertError(Format("Bad month value: %s", {monthText}));
    int month = static_cast<int>(found - months.begin()) + 1;

    std::string dayText = match.Group(weekday + 1);
    int day = StrToInt(dayText);
    if (day == 0 || day > DaysInAMonth(year, month))
        throw EConvertError(Format("Bad day value: %s for year %d and month %d", {dayText, year, month}));

    std::string time = match.Group(weekday + 4);  // hh:nn or hh:nn:ss
    int hour = StrToInt(time.substr(0, 2));
    int minute = StrToInt(time.substr(3, 2));
    int second = time.size() > 5 ? StrToInt(time.substr(6, 2)) : 0;
    TDateTime result = EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);

    if (match.HasGroup(weekday + 5)) {
        std::string zone = match.Group(weekday + 5);
        offset = zone[0] == '+' || zone[0] == '-' ? zone : "+0000";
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
    auto match = ReceivedRegex().Search(text);
    if (!match)
        throw EConvertError("Unsupported received header format: " + QuoteExcerpt(text));
    LogFmt("GetDateTimeFromReceived parsed value: \"%s\"", {match->Group(1)}, lvDebug);
    return DateOfMatch(*match, 2, offset);
}

}  // namespace kelvara
