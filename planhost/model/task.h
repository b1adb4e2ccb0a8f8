#pragma once

#include "assignment.h"
#include "constrainttype.h"
#include "durationvalue.h"
#include "fieldvalues.h"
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
    bool critical = false; // on the critical path, once the schedule is calculated
    // Scheduling: a manual task keeps its dates; the task's own calendar
    // (-1: the project's); actual dates of work begun or done; the early and
    // late dates and the slack (in working minutes) the calculation found.
    bool manual = false;
    int calendarUid = -1;
    QDateTime actualStart;
    QDateTime actualFinish;
    QDateTime earlyStart;
    QDateTime earlyFinish;
    QDateTime lateStart;
    QDateTime lateFinish;
    double totalSlack = 0;
    double freeSlack = 0;
    // Everything else the plan file gave the task, kept as it came: notes,
    // work, costs, baselines, custom fields and the rest. A group named
    // "Assignment" is work of the task that no resource of the project does
    // (the desktop plan application's resource -65535, or a resource row
    // that names nobody), written back among the assignments.
    FieldValues fields{};

    bool estimated() const { return duration.estimated; }

    bool operator==(const Task &) const = default;
};

} // namespace planhost

// Every member can be moved in memory as bytes, so inserting and removing
// rows in the middle of a large project moves memory instead of each task.
Q_DECLARE_TYPEINFO(planhost::Task, Q_RELOCATABLE_TYPE);
