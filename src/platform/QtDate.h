// Days of the platform's date-time (whole days since 30 December 1899) as Qt's dates, for the
// date pickers of the forms.
#pragma once

#include <QDate>

#include <cmath>

#include "platform/DateTime.h"

namespace kelvara {

inline const QDate DayZero{1899, 12, 30};

// The day of value (its time of day ignored).
inline QDate ToQDate(TDateTime value)
{
    return DayZero.addDays(static_cast<qint64>(std::floor(value)));
}

inline TDateTime FromQDate(const QDate& date)
{
    return static_cast<TDateTime>(DayZero.daysTo(date));
}

}  // namespace kelvara
