#pragma once

#include "durationunit.h"

namespace planhost {

// How long the working units are: what turns minutes into days, weeks and
// months for display, and back when a text is parsed.
struct WorkTime
{
    int minutesPerDay = 480;
    int minutesPerWeek = 2400;
    int daysPerMonth = 20;

    // Minutes in one of the unit; elapsed units use 24-hour days, 7-day weeks
    // and 30-day months. Percent units have no size and give 0.
    double minutesPerUnit(DurationUnit unit) const;

    bool operator==(const WorkTime &) const = default;
};

} // namespace planhost
