#include "CommonOLK/ZoneOffset.h"

#include "platform/Clock.h"
#include "platform/Conversions.h"

namespace kelvara {

namespace {

// The offset as a signed fraction of a day, positive for "+"; characters 2-3 are the hours and
// 4-5 the minutes, as far as the text reaches (a short text fails in the conversion).
TDateTime OffsetDays(std::string_view offset)
{
    auto part = [&](std::size_t from) { return from < offset.size() ? offset.substr(from, 2) : std::string_view(); };
    int hours = StrToInt(part(1));
    int minutes = StrToInt(part(3));
    TDateTime days = hours * OneHour + minutes * OneMinute;
    return !offset.empty() && offset[0] == '+' ? days : -days;
}

}  // namespace

TDateTime NowUTC()
{
    return platform::Clock::current().utcNow();
}

TDateTime ApplyZoneOffset(TDateTime dateTime, std::string_view offset)
{
    return dateTime + OffsetDays(offset);
}

TDateTime RemoveZoneOffset(TDateTime dateTime, std::string_view offset)
{
    return dateTime - OffsetDays(offset);
}

}  // namespace kelvara
