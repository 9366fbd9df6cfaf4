#include "platform/TimeZone.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/Format.h"

namespace kelvara::platform {

namespace {

// Far beyond year 9999 in either direction, and still far inside 64 bits of milliseconds.
constexpr double kClampDays = 1e9;

}  // namespace

std::int64_t DateTimeToMSecs(TDateTime value)
{
    if (std::isnan(value)) return 0;
    if (value > kClampDays) value = kClampDays;
    if (value < -kClampDays) value = -kClampDays;
    return std::llround(value * MSecsPerDay);
}

TDateTime MSecsToDateTime(std::int64_t msecs)
{
    return static_cast<double>(msecs) / MSecsPerDay;
}

std::string DateTimeText(TDateTime value)
{
    try {
        return FormatDateTime("c", value);
    } catch (const EConvertError&) {
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, value);
        return std::string(text, result.ptr);
    }
}

void TTimeZone::RaiseLocalTimeInvalid(TDateTime ADateTime)
{
    throw ELocalTimeInvalid(
        Format("The given \"%s\" local time is invalid (situated within the missing period prior to DST).",
               {DateTimeText(ADateTime)}));
}

std::string TTimeZone::DisplayName() const
{
    return GetDisplayName(ToLocalTime(Clock::current().utcNow()));
}

std::string TTimeZone::Abbreviation() const
{
    return GetAbbreviation(ToLocalTime(Clock::current().utcNow()));
}

std::int64_t TTimeZone::UtcOffset() const
{
    return GetUtcOffset(ToLocalTime(Clock::current().utcNow()));
}

std::int64_t TTimeZone::GetUtcOffset(TDateTime ADateTime, bool ForceDaylight) const
{
    std::int64_t offset = 0, save = 0;
    TLocalTimeType type{};
    ResolveOffsetsAndType(ADateTime, offset, save, type);
    switch (type) {
    case TLocalTimeType::lttInvalid: RaiseLocalTimeInvalid(ADateTime);
    case TLocalTimeType::lttDaylight: return offset + save;
    case TLocalTimeType::lttAmbiguous: return ForceDaylight ? offset + save : offset;
    case TLocalTimeType::lttStandard: break;
    }
    return offset;
}

TDateTime TTimeZone::ToUniversalTime(TDateTime ADateTime, bool ForceDaylight) const
{
    const std::int64_t offset = GetUtcOffset(ADateTime, ForceDaylight);
    return MSecsToDateTime(DateTimeToMSecs(ADateTime) - offset * 1000);
}

TDateTime TTimeZone::ToLocalTime(TDateTime ADateTime) const
{
    std::int64_t offset = 0, save = 0;
    ResolveUniversalOffsets(ADateTime, offset, save);
    return MSecsToDateTime(DateTimeToMSecs(ADateTime) + (offset + save) * 1000);
}

std::string TTimeZone::GetDisplayName(TDateTime ADateTime, bool ForceDaylight) const
{
    if (GetLocalTimeType(ADateTime) == TLocalTimeType::lttInvalid) RaiseLocalTimeInvalid(ADateTime);
    return ResolveDisplayName(ADateTime, ForceDaylight);
}

std::string TTimeZone::GetAbbreviation(TDateTime ADateTime, bool ForceDaylight) const
{
    const std::int64_t offset = GetUtcOffset(ADateTime, ForceDaylight);
    if (offset == 0) return "GMT";
    const std::int64_t magnitude = std::llabs(offset);
    const std::int64_t hours = magnitude / 3600, minutes = magnitude % 3600 / 60;
    std::string text = Format("GMT%s%.2d", {offset < 0 ? "-" : "+", hours});
    if (minutes != 0) text += Format(":%.2d", {minutes});
    return text;
}

TLocalTimeType TTimeZone::GetLocalTimeType(TDateTime ADateTime) const
{
    std::int64_t offset = 0, save = 0;
    TLocalTimeType type{};
    ResolveOffsetsAndType(ADateTime, offset, save, type);
    return type;
}

bool TTimeZone::IsStandardTime(TDateTime ADateTime, bool ForceDaylight) const
{
    const TLocalTimeType type = GetLocalTimeType(ADateTime);
    return type == TLocalTimeType::lttStandard || (type == TLocalTimeType::lttAmbiguous && !ForceDaylight);
}

bool TTimeZone::IsInvalidTime(TDateTime ADateTime) const
{
    return GetLocalTimeType(ADateTime) == TLocalTimeType::lttInvalid;
}

bool TTimeZone::IsAmbiguousTime(TDateTime ADateTime) const
{
    return GetLocalTimeType(ADateTime) == TLocalTimeType::lttAmbiguous;
}

bool TTimeZone::IsDaylightTime(TDateTime ADateTime, bool ForceDaylight) const
{
    const TLocalTimeType type = GetLocalTimeType(ADateTime);
    return type == TLocalTimeType::lttDaylight || (type == TLocalTimeType::lttAmbiguous && ForceDaylight);
}

}  // namespace kelvara::platform
