/*
 * Keeps a task's dependent fields in step after an edit: the milestone flag follows a duration
 * crossing zero, and a constraint date is dropped or filled in.
 */
#include "taskrules.h"

namespace planhost {

void TaskRules::durationChanged(Task &task, double previousMinutes)
{
    if (task.duration.minutes == 0 && previousMinutes != 0)
        task.milestone = true;
    else if (task.duration.minutes != 0 && previousMinutes == 0)
        task.milestone = false;
}

void TaskRules::constraintTypeChanged(Task &task)
{
    if (!constraintNeedsDate(task.constraintType)) {
        task.constraintDate = {};
        return;
    }
    // A date the task already has is kept, whatever the new type.
    if (task.constraintDate.isValid())
        return;
    switch (task.constraintType) {
    case ConstraintType::MustFinishOn:
    case ConstraintType::FinishNoEarlierThan:
    case ConstraintType::FinishNoLaterThan:
        task.constraintDate = task.finish.isValid() ? task.finish : task.start;
        break;
    default:
        task.constraintDate = task.start;
        break;
    }
}

} // namespace planhost
