#pragma once

#include "assignment.h"
#include "constrainttype.h"
#include "durationvalue.h"
#include "tasklink.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace planhost {

// One task slot of a project: a task, or a blank row (an empty slot between
// tasks that only holds its IDs). Dates are local wall-clock times without a
// zone, as plan files hold them; an invalid date means "none".
struct Task
{
    int id = 0;  // row number, renumbered when rows move
    int uid = 0; // permanent; links and assignments use it
    bool blank = false;

    QString name;
    DurationValue duration; // duration.estimated is the task's estimated flag
    QDateTime start;
    QDateTime finish;
    QList<TaskLink> predecessors;
    QList<Assignment> assignments;
    int outlineLevel = 1;
    ConstraintType constraintType = ConstraintType::AsSoonAsPossible;
    QDateTime constraintDate;
    int percentComplete = 0;
    bool summary = false;
    bool milestone = false;

    bool estimated() const { return duration.estimated; }

    bool operator==(const Task &) const = default;
};

} // namespace planhost

// Every member can be moved in memory as bytes, so inserting and removing
// rows in the middle of a large project moves memory instead of each task.
Q_DECLARE_TYPEINFO(planhost::Task, Q_RELOCATABLE_TYPE);
