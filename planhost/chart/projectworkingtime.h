#pragma once

#include "workingcalendar.h"
#include "workingtimecalendar.h"

namespace planhost {

class Project;

// The chart's shading from the project's own calendar: its week days, work
// weeks and exceptions, as the schedule calculation counts them. Without a
// project, the standard week a new project starts with.
class ProjectWorkingTime : public WorkingTimeCalendar
{
public:
    ProjectWorkingTime();
    explicit ProjectWorkingTime(const Project &project);

    void nonWorkingTime(qint64 from, qint64 to, qint64 minimumSeconds,
                        const std::function<void(qint64, qint64)> &found) const override;

private:
    WorkingCalendar m_calendar;
};

} // namespace planhost
