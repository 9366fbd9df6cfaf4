// Dates of e-mail headers and the sender's UTC offset text: a sign ("+" east of UTC) and four
// digits of hours and minutes ("+0530", "-0500", "+0000"), as the chart program's "/TZ=" takes it.
#pragma once

#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace kelvara {

enum TLongDateTimeType {
    ldttOutlook,              // the date of a "Date:" header: the offset may be missing
    ldttEMailReceivedHeader,  // the date after the ";" of a "Received:" header: offset required
};

// The first RFC 5322 date in text ("Tue, 3 Nov 2015 10:20:30 +1100"; the weekday and the seconds
// may be missing, blanks may be folded line ends, names are read without regard to case). Years
// of two digits are 1950 to 2049, of three digits counted from 1900. Returns the sender's local
// date-time; offset receives the offset text: the digits, those of the obsolete zone names (UT and
// GMT "+0000", EST "-0500" ... PDT "-0700"), "-0000" for a military letter or for digits outside
// -1200 to +1400 or beyond 59 minutes (no offset known), or "" when the date has no zone or one of
// an unknown name.
// Raises EConvertError: 'Unsupported long date time format: "<text>"', 'Bad year value ...',
// 'Bad month value: ...', 'Bad day value: ...', or the platform's error for an impossible time.
TDateTime LongDateStrToDateTime(std::string_view text, TLongDateTimeType type, std::string& offset);

// The date of header text that holds "Received:" fields of any shape (see HeaderFields.h): the
// date after the last ";" of those fields that is followed by a date with a known offset (not
// "-0000"), so that of the oldest hop that has one. Raises EConvertError
// "Unsupported received header format: <text>" when there is none, and the errors above.
TDateTime GetDateTimeFromReceived(std::string_view text, std::string& offset);

}  // namespace kelvara
