// Moving date-times by a UTC offset text ("+0530": sign, two digits of hours, two of minutes).
#pragma once

#include <string_view>

#include "platform/DateTime.h"

namespace kelvara {

// The current UTC date-time, to the millisecond, from the clock seam.
TDateTime NowUTC();

// UTC to the offset's local time, and back. Raise EConvertError ("'05' is not a valid integer
// value" and the like) when the hours or minutes are no integers, or the text is too short.
TDateTime ApplyZoneOffset(TDateTime dateTime, std::string_view offset);
TDateTime RemoveZoneOffset(TDateTime dateTime, std::string_view offset);

}  // namespace kelvara
