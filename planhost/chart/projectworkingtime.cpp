#include "projectworkingtime.h"

#include "project.h"
#include "timescale.h"

#include <cmath>

namespace planhost {

namespace {
// Chart seconds count from 1970-01-01, the calendar's days are Julian days.
constexpr qint64 EpochJulianDay = 2440588;
} // namespace

ProjectWorkingTime::ProjectWorkingTime()
    : m_calendar({}, Calendar::standard())
{
}

ProjectWorkingTime::ProjectWorkingTime(const Project &project)
    : m_calendar(WorkingCalendar::of(project, project.calendarUid()))
{
}

void ProjectWorkingTime::nonWorkingTime(qint64 from, qint64 to, qint64 minimumSeconds,
                                        const std::function<void(qint64, qint64)> &found) const
{
    if (to <= from)
        return;
    const qint64 firstDay = qint64(std::floor(double(from) / SecondsPerDay)) - 1;
    const qint64 lastDay = qint64(std::floor(double(to) / SecondsPerDay)) + 1;
    // Each gap between two working periods is non-working time; gaps too
    // short to show at this zoom are left out.
    qint64 gapStart = firstDay * SecondsPerDay;
    for (qint64 day = firstDay; day <= lastDay; ++day) {
        const qint64 midnight = day * SecondsPerDay;
        for (const WorkingPeriod &period : m_calendar.periods(EpochJulianDay + day)) {
            const qint64 start = midnight + qint64(period.from) * 60;
            if (start - gapStart >= minimumSeconds && start > from && gapStart < to)
                found(gapStart, start);
            gapStart = midnight + qint64(period.to) * 60;
        }
    }
    const qint64 end = (lastDay + 1) * SecondsPerDay;
    if (end - gapStart >= minimumSeconds && gapStart < to)
        found(gapStart, end);
}

} // namespace planhost
