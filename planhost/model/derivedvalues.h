#pragma once

#include "project.h"

#include <QSet>

#include <algorithm>

namespace planhost {

// Tasks an edit reached beyond the one edited (summary tasks whose totals
// followed), each as it was before, once: what the undo step must put back
// (with the resources and the project's summary row, which it compares).
struct TouchedTasks
{
    QList<Task> before;
    QSet<int> uids;

    void keep(const Task &task)
    {
        if (!uids.contains(task.uid)) {
            uids.insert(task.uid);
            before << task;
        }
    }
};

// The values of a plan that follow others when it is edited, as the desktop
// plan application works them out: the one home of these rules, which every
// edit path (the table, the Task Information dialog, automation, resource
// edits) goes through. Readers never apply them: a file's values stand as it
// holds them until an edit they follow.
//
// What planhost works out, for a task whose work it can follow:
//   - an assignment's work is its units times the task's duration in working
//     time (a fixed-work task keeps its work when its duration changes, and
//     its units follow instead);
//   - an assignment's cost is its work in hours times the resource's
//     standard rate, plus the resource's cost per use times the units;
//   - a task's work is the sum of its assignments' work (a task without
//     assignments keeps the work its file gave it), its cost the sum of
//     their costs plus its fixed cost;
//   - remaining work and cost are work and cost less the actual ones, which
//     stay as the file had them;
//   - summary tasks, the project's summary row and the resources carry the
//     differences in their totals, and give up those of deleted tasks (not
//     yet those of tasks inserted, pasted or moved).
//
// In Project XML's forms, which the values keep: work is a duration
// ("PT8H0M0S"), costs are hundredths of the currency unit, a standard rate
// is currency per hour.
class DerivedValues
{
public:
    // Why planhost cannot work out this task's work and cost (overtime, a
    // contour, another cost rate table, dated rates, a resource's own
    // calendar, a material or cost resource...); empty when it can.
    static QString keptReason(const Project &project, const Task &task);
    // Why the task's work and cost are not what planhost's rules give: the
    // kept reason, or, where there is none, a word that the values are not
    // what the rules say (a file's own, or an edit planhost does not follow,
    // such as new units of an effort-driven task's resources). Empty when
    // the values are what planhost would work out.
    static QString differenceReason(const Project &project, const Task &task);

    // After an edit of the task in row (before: the task as it was): the
    // milestone flag follows a changed duration, and work, units and cost
    // follow a changed duration, changed resources or units, or a changed
    // fixed cost. Other tasks changed are kept in touched when given.
    static void taskEdited(Project &project, int row, const Task &before, TouchedTasks *touched = nullptr);

    // After an edit of a resource (before: as it was), the costs of its
    // assignments follow its standard rate and cost per use. Every task
    // changed is kept in touched, as it was.
    static void resourceEdited(Project &project, const Resource &before, TouchedTasks &touched);

    // Before the tasks in these rows (with everything under them) are
    // deleted: the summary tasks that stay, the project's summary row and
    // the resources give up the tasks' work and cost. Every task changed is
    // kept in touched, as it was.
    static void tasksRemoving(Project &project, const QList<int> &rows, TouchedTasks &touched);
};

} // namespace planhost
