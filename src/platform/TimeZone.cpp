/*
 * Builds a zone's public answers on the Resolve operations of the concrete class. Questions about
 * a local time go through ResolveOffsetsAndType, those about the present moment or a UTC instant
 * start from ResolveUniversalOffsets. GetUtcOffset is where the kind of a local time becomes a
 * single offset or an exception, and ToUniversalTime and GetAbbreviation rely on it. Offsets are
 * in seconds and the conversions in milliseconds, hence the factor 1000.
 */
#include "platform/TimeZone.h"

#include <charconv>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/Format.h"

namespace kelvara::platform {

std::string DateTimeText(TDateTime value)
{
    // A value that FormatDateTime refuses still gets a text, so that the message about it can be
    // built.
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

TDateTime TTimeZone::LocalNow(bool& daylight) const
{
    const TDateTime now = Clock::current().utcNow();
    std::int64_t offset = 0, save = 0;
    ResolveUniversalOffsets(now, offset, save);
    daylight = save != 0;  // settles a local time that the clocks pass twice
    // With an offset of 3600 and a saving of 3600, 10:00 UTC becomes 12:00 local.
    return MSecsToDateTime(DateTimeToMSecs(now) + (offset + save) * 1000);
}

std::string TTimeZone::DisplayName() const
{
    bool daylight = false;
    const TDateTime local = LocalNow(daylight);
    return GetDisplayName(local, daylight);
}

std::string TTimeZone::Abbreviation() const
{
    bool daylight = false;
    const TDateTime local = LocalNow(daylight);
    return GetAbbreviation(local, daylight);
}

std::int64_t TTimeZone::UtcOffset() const
{
    std::int64_t offset = 0, save = 0;
    // Resolved from the UTC instant, not through LocalNow, so no gap or doubled hour can get in
    // the way.
    ResolveUniversalOffsets(Clock::current().utcNow(), offset, save);
    return offset + save;
}

std::int64_t TTimeZone::GetUtcOffset(TDateTime ADateTime, bool ForceDaylight) const
{
    std::int64_t offset = 0, save = 0;
    TLocalTimeType type{};
    ResolveOffsetsAndType(ADateTime, offset, save, type);
    switch (type) {
    // Does not fall through to the next case: RaiseLocalTimeInvalid never returns.
    case TLocalTimeType::lttInvalid: RaiseLocalTimeInvalid(ADateTime);
    case TLocalTimeType::lttDaylight: return offset + save;
    // With offset -18000 and saving 3600, the daylight reading gives -14400 and the standard one
    // -18000.
    case TLocalTimeType::lttAmbiguous: return ForceDaylight ? offset + save : offset;
    case TLocalTimeType::lttStandard: break;
    }
    return offset;
}

// Subtracts what ToLocalTime adds: 12:00 at an offset of 7200 becomes 10:00 UTC. Raises for a time
// inside a gap.
TDateTime TTimeZone::ToUniversalTime(TDateTime ADateTime, bool ForceDaylight) const
{
    const std::int64_t offset = GetUtcOffset(ADateTime, ForceDaylight);
    return MSecsToDateTime(DateTimeToMSecs(ADateTime) - offset * 1000);
}

// A UTC instant has exactly one local reading, so there is no kind to check and no ForceDaylight.
TDateTime TTimeZone::ToLocalTime(TDateTime ADateTime) const
{
    std::int64_t offset = 0, save = 0;
    ResolveUniversalOffsets(ADateTime, offset, save);
    return MSecsToDateTime(DateTimeToMSecs(ADateTime) + (offset + save) * 1000);
}

std::string TTimeZone::GetDisplayName(TDateTime ADateTime, bool ForceDaylight) const
{
    // Checked first, so that ResolveDisplayName is not asked about a time inside a gap.
    if (GetLocalTimeType(ADateTime) == TLocalTimeType::lttInvalid) RaiseLocalTimeInvalid(ADateTime);
    return ResolveDisplayName(ADateTime, ForceDaylight);
}

std::string TTimeZone::GetAbbreviation(TDateTime ADateTime, bool ForceDaylight) const
{
    const std::int64_t offset = GetUtcOffset(ADateTime, ForceDaylight);
    if (offset == 0) return "GMT";
    // The sign is written apart, so hours and minutes come from the magnitude: -12600 gives 3 and
    // 30, hence "GMT-03:30". Seconds beyond the full minute are dropped.
    const std::int64_t magnitude = std::llabs(offset);
    const std::int64_t hours = magnitude / 3600, minutes = magnitude % 3600 / 60;
    std::string text = Format("GMT%s%.2d", {offset < 0 ? "-" : "+", hours});
    if (minutes != 0) text += Format(":%.2d", {minutes});
    return text;
}

// Reports a gap as lttInvalid instead of raising, so the Is functions below can be asked about any
// kind of local time.
TLocalTimeType TTimeZone::GetLocalTimeType(TDateTime ADateTime) const
{
    std::int64_t offset = 0, save = 0;
    TLocalTimeType type{};
    ResolveOffsetsAndType(ADateTime, offset, save, type);
    return type;
}

// A time inside a gap is neither standard nor daylight; an ambiguous one is whichever
// ForceDaylight picks, here and in IsDaylightTime.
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
