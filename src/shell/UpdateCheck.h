// The update check below its dialog: the address of the maker's "versions.txt" for this user and
// program, and the reading of that file. The file is outside input: whatever bytes it holds, the
// readers answer (a line or none, a valid date or not) and never raise.
//
// versions.txt has one line per program, four fields separated by ",": name, release date as a
// decimal day number since 30 December 1899 (UTC, a point as decimal separator), the page to open
// (empty: the default download page) and the version text (empty: "Unknown").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace kelvara {

class TRegistration;

// The user name the request reports: the login name of the user; empty when there is none.
std::string GetNetworkUserName();

// The maker's site + "/versions.txt" with the user's name and e-mail address and the tracking
// query of the source "updater".
std::string VersionsFileURL(const TRegistration& registration);

// The first line of the response (split at CR LF, LF or CR; text that is not UTF-8 read as
// Windows-1252) that contains "," and whose text before the first "," is programName, both
// lower-cased; nothing when no line is.
std::optional<std::string> FindProgramLine(std::string_view response, std::string_view programName);

// A program's line of the versions file.
struct TReleaseInfo {
    std::string dateText;  // the second field as written
    bool dateValid = true;
    TDateTime date = 0;    // 0 when the field is missing or empty
    std::string url;       // the third field, empty when missing
    std::string version;   // the fourth field, "Unknown" when missing or empty
};
// Splits the line at every ","; the text after the last "," is a field only when it is not empty.
TReleaseInfo ParseReleaseLine(std::string_view line);

// A decimal number as the versions file writes dates: leading blanks, an optional sign, digits
// with an optional point and fraction digits, an optional exponent; nothing may follow. False for
// anything else, "nan" and "inf" included, and for a value beyond the range of a double.
bool TryReadDayNumber(std::string_view text, double& value);

// Whether a release dated release is offered to a program built at buildTime: it is later by more
// than one second. Both are taken to the millisecond first, so that a date written with a few
// digits less than a double holds is not read as a second and a hair.
bool IsNewerRelease(TDateTime release, TDateTime buildTime);

// The page to open for a release, with the tracking query: its own page when that is a web
// address (http or https), else the maker's default download page. Any other scheme is not handed
// to the desktop's opener, since the file comes from the network.
std::string ReleasePageURL(const TReleaseInfo& release, const TRegistration& registration);

}  // namespace kelvara
