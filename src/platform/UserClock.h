// How the user's own clock shows the time: with an AM/PM designator or on the 24-hour dial.
#pragma once

#include <string_view>

namespace kelvara::platform {

// Whether a time format in Qt's notation shows a designator ("a", "A", "ap", "AP" outside quoted
// text). "t" (the zone's name) is no designator, although it also ends the text in letters.
bool TimeFormatShowsDesignator(std::string_view qtFormat);

// Whether the user's long time format (the system locale's) shows a designator.
bool UserClockShowsDesignator();

}  // namespace kelvara::platform
