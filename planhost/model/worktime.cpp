/*
 * Maps a duration unit to minutes: working units from this struct's configured sizes, elapsed
 * units from fixed 24-hour, 7-day and 30-day lengths.
 */
#include "worktime.h"

namespace planhost {

double WorkTime::minutesPerUnit(DurationUnit unit) const
{
    switch (unit) {
    case DurationUnit::Minutes:
    case DurationUnit::ElapsedMinutes:
        return 1;
    case DurationUnit::Hours:
    case DurationUnit::ElapsedHours:
        return 60;
    case DurationUnit::Days:
        return minutesPerDay;
    case DurationUnit::ElapsedDays:
        return 24 * 60;
    case DurationUnit::Weeks:
        return minutesPerWeek;
    case DurationUnit::ElapsedWeeks:
        return 7 * 24 * 60;
    case DurationUnit::Months:
        // The double cast keeps the product out of int; with the defaults a working month is 480 *
        // 20 = 9600 minutes.
        return double(minutesPerDay) * daysPerMonth;
    case DurationUnit::ElapsedMonths:
        return 30 * 24 * 60;
    case DurationUnit::Percent:
    case DurationUnit::ElapsedPercent:
        return 0;
    }
    return 0;
}

} // namespace planhost
