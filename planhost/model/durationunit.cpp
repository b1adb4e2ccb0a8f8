/*
 * Answers two questions about duration units: whether one counts wall-clock rather than working
 * time, and whether a raw format code is one of the enum's values.
 */
#include "durationunit.h"

namespace planhost {

bool isElapsed(DurationUnit unit)
{
    switch (unit) {
    case DurationUnit::ElapsedMinutes:
    case DurationUnit::ElapsedHours:
    case DurationUnit::ElapsedDays:
    case DurationUnit::ElapsedWeeks:
    case DurationUnit::ElapsedMonths:
    case DurationUnit::ElapsedPercent:
        return true;
    default:
        return false;
    }
}

bool isDurationUnitCode(int code)
{
    return (code >= 3 && code <= 12) || code == 19 || code == 20;
}

} // namespace planhost
