#pragma once

#include <QString>

namespace planhost {

// The unit a duration or a lag is shown in. The values are the plan file's own
// format codes (without the estimated variants), so readers and writers map
// them one to one.
enum class DurationUnit {
    Minutes = 3,
    ElapsedMinutes = 4,
    Hours = 5,
    ElapsedHours = 6,
    Days = 7,
    ElapsedDays = 8,
    Weeks = 9,
    ElapsedWeeks = 10,
    Months = 11,
    ElapsedMonths = 12,
    Percent = 19,
    ElapsedPercent = 20,
};

// True for units counted in wall-clock time rather than working time.
bool isElapsed(DurationUnit unit);
// True for the units the format codes know (3 to 12, 19, 20).
bool isDurationUnitCode(int code);

} // namespace planhost
