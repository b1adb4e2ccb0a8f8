#pragma once

#include <QtGlobal>

// The numbers the files use for the fields and settings this reader needs.
// Field numbers are looked up in the file's own field maps; none of them
// implies an offset.
namespace planhost::mpp::fields {

// Props keys of the data storage.
constexpr quint32 TaskMap = 131092;
constexpr quint32 ResourceMap = 131093;
constexpr quint32 AssignmentMap = 131095;
// The same maps as files written by the oldest MPP9 writer keep them.
constexpr quint32 OldTaskMap = 50331668;
constexpr quint32 OldResourceMap = 50331669;
constexpr quint32 OldAssignmentMap = 50331671;
constexpr quint32 MinutesPerDay = 37748765;
constexpr quint32 MinutesPerWeek = 37748766;
constexpr quint32 DaysPerMonth = 37753743;
constexpr quint32 DefaultDurationUnit = 37748757;
// The name of the project's calendar (UTF-16).
constexpr quint32 ProjectCalendarName = 37748750;

// Task fields.
constexpr int TaskUid = 86;
constexpr int TaskId = 23;
constexpr int TaskName = 14;
constexpr int TaskOutlineLevel = 249;
constexpr int TaskDuration = 29;
constexpr int TaskDurationUnits = 181;
// The dates the task shows; manually scheduled tasks keep the automatic
// schedule in two other fields.
constexpr int TaskStart = 37;
constexpr int TaskFinish = 38;
// The latest dates the schedule allows.
constexpr int TaskLateStart = 39;
constexpr int TaskLateFinish = 40;
// The day work began; "no date" until then.
constexpr int TaskActualStart = 41;
constexpr int TaskConstraintType = 17;
constexpr int TaskConstraintDate = 18;
constexpr int TaskPercentComplete = 32;
constexpr int TaskSummary = 92;
constexpr int TaskMilestone = 24;
// A flag, as the two above; the 2010 format keeps it elsewhere.
constexpr int TaskCritical = 19;
// In tenths of a minute.
constexpr int TaskFreeSlack = 21;

// Resource fields.
constexpr int ResourceUid = 27;
constexpr int ResourceName = 1;

// Assignment fields.
constexpr int AssignmentUid = 0;
constexpr int AssignmentTaskUid = 1;
constexpr int AssignmentResourceUid = 2;
// The resource UID of a task's work without a resource.
constexpr qint32 NoResource = -65535;
// Doubles: units in hundredths of a percent, work in thousandths of a minute.
constexpr int AssignmentUnits = 7;
constexpr int AssignmentWork = 8;

} // namespace planhost::mpp::fields
