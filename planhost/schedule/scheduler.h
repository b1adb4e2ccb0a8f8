#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace planhost {

class Project;

// A task whose dates cannot meet all that is asked of it: a constraint its
// links push it past, or (before a calculation) dates its links or its
// constraint contradict.
struct ScheduleConflict
{
    int uid = 0;
    QString reason;

    bool operator==(const ScheduleConflict &) const = default;
};

// Calculates a project's schedule by the critical path method, as the
// desktop plan application does: a forward pass from the project's start (or
// a backward pass from its finish) over the four link types with their lags,
// the eight constraint types, calendars of the project and of tasks, manual
// tasks, actual dates and summaries; then the late dates, total and free
// slack and the critical flag.
class Scheduler
{
public:
    // Calculates in place. Automatically scheduled tasks get new dates;
    // manual tasks keep theirs and still drive their successors; summaries
    // span their children. Returns the constraints that links could not
    // meet. Throws vantor::Failure, leaving the project unchanged, for a loop
    // of links, a calendar without working time, or dates beyond what a plan
    // may hold (see PlanDates; the message names the first task to leave it).
    static QList<ScheduleConflict> calculate(Project &project);

    // Per task UID, why the task's present dates contradict its links or
    // its constraint; tasks whose dates agree are not listed. Changes
    // nothing, and never throws for a link loop (those tasks are listed).
    static QHash<int, QString> conflicts(const Project &project);
};

} // namespace planhost
