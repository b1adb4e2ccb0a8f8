/*
 * Builds the standard working periods and the "Standard" calendar from them.
 */
#include "calendar.h"

namespace planhost {

QList<WorkingPeriod> CalendarDay::standardPeriods()
{
    // 480–720 and 780–1020 minutes from midnight.
    return {{8 * 60, 12 * 60}, {13 * 60, 17 * 60}};
}

Calendar Calendar::standard(int uid)
{
    Calendar calendar;
    calendar.uid = uid;
    calendar.name = QStringLiteral("Standard");
    for (int day = 0; day < 7; ++day)
        calendar.days[day] = day == 0 || day == 6 ? CalendarDay::nonWorking()
                                                  : CalendarDay::working(CalendarDay::standardPeriods());
    return calendar;
}

} // namespace planhost
