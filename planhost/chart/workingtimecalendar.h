#pragma once

#include <QtGlobal>
#include <functional>

namespace planhost {

// The working time the chart shades around (ProjectWorkingTime: the
// project's own calendar).
class WorkingTimeCalendar
{
public:
    virtual ~WorkingTimeCalendar() = default;
    // Calls found(start, end) for each stretch of non-working time (wall
    // seconds) that overlaps [from, to), in order, leaving out stretches
    // shorter than minimumSeconds, which would not show at this zoom.
    virtual void nonWorkingTime(qint64 from, qint64 to, qint64 minimumSeconds,
                                const std::function<void(qint64, qint64)> &found) const = 0;
};

} // namespace planhost
