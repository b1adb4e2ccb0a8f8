#pragma once

#include <QtGlobal>
#include <functional>

namespace planhost {

// The working time the chart shades around: the project calendar will
// implement this once schedules are calculated; until then the standard
// calendar stands in.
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

// Monday to Friday, 8:00 to 12:00 and 13:00 to 17:00.
class StandardWorkingTimeCalendar : public WorkingTimeCalendar
{
public:
    void nonWorkingTime(qint64 from, qint64 to, qint64 minimumSeconds,
                        const std::function<void(qint64, qint64)> &found) const override;
};

} // namespace planhost
