/*
 * Tells whether the system's long time format shows an AM/PM mark, by looking for an unquoted "a"
 * or "A".
 */
#include "platform/UserClock.h"

#include <QLocale>

namespace kelvara::platform {

bool TimeFormatShowsDesignator(std::string_view qtFormat)
{
    bool quoted = false;
    for (const char c : qtFormat) {
        // Quoted text is literal; a doubled quote toggles twice and changes nothing.
        if (c == '\'') quoted = !quoted;
        else if (!quoted && (c == 'a' || c == 'A')) return true;
    }
    return false;
}

bool UserClockShowsDesignator()
{
    return TimeFormatShowsDesignator(QLocale::system().timeFormat(QLocale::LongFormat).toStdString());
}

}  // namespace kelvara::platform
