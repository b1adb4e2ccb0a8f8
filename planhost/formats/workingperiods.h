#pragma once

#include "calendar.h"

namespace planhost {

// Working periods as a day of a calendar holds them: in order of their
// start, none overlapping another. Other programs' files may list a day's
// periods in any order, or let them overlap; Project XML may not.
class WorkingPeriods
{
public:
    // The periods sorted by start, overlapping ones joined into one.
    static QList<WorkingPeriod> merged(QList<WorkingPeriod> periods);
};

} // namespace planhost
