#pragma once

#include "calendar.h"
#include "durationtext.h"
#include "resource.h"
#include "task.h"
#include "worktime.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace planhost {

// A project: its header, its task slots in row order (blank rows included)
// and its resources. A plain value: copy it, compare it, renumber it. Row
// positions are 0-based; a task's ID is its row + 1 after renumber().
// The editing members check what they are given and throw vantor::Failure
// when it makes no sense, leaving the project unchanged.
//
// Lookups by UID and ID, the next UID, the cycle check of a link and a
// resource by name or UID go through indexes kept beside the rows, so that
// none of them walks every task: a project of 100,000 tasks is built and
// edited task by task in time linear in its size.
class Project
{
public:
    Project() = default;

    // Header.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QDateTime start() const { return m_start; }
    void setStart(const QDateTime &start) { m_start = start; }
    const WorkTime &workTime() const { return m_workTime; }
    void setWorkTime(const WorkTime &workTime) { m_workTime = workTime; }
    // The unit new durations and bare numbers are shown in.
    DurationUnit defaultDurationUnit() const { return m_defaultDurationUnit; }
    void setDefaultDurationUnit(DurationUnit unit) { m_defaultDurationUnit = unit; }
    bool newTasksEstimated() const { return m_newTasksEstimated; }
    void setNewTasksEstimated(bool estimated) { m_newTasksEstimated = estimated; }
    // Scheduling: from the start date forward, or from the finish date back.
    bool scheduleFromStart() const { return m_scheduleFromStart; }
    void setScheduleFromStart(bool fromStart) { m_scheduleFromStart = fromStart; }
    // The finish date: the plan's own when it is scheduled from it; for a
    // plan scheduled from its start, the one its file gave until the next
    // calculation (invalid: the tasks' finish).
    QDateTime finish() const { return m_finish; }
    void setFinish(const QDateTime &finish) { m_finish = finish; }
    // The date the schedule runs from: the project's start, else its
    // earliest task's start; invalid when it has neither.
    QDateTime scheduleStart() const;
    // The latest finish of the tasks, not before the start: the finish of a
    // plan scheduled from its start that has none of its own.
    QDateTime tasksFinish() const;
    // Keep the schedule calculated after every change (on unless turned off).
    bool calculatesAutomatically() const { return m_calculatesAutomatically; }
    void setCalculatesAutomatically(bool on) { m_calculatesAutomatically = on; }

    // Everything else the plan file gave the project: its properties
    // (author, company, currency...), custom field definitions, outline
    // codes, views and the rest, as they came.
    const FieldValues &fields() const { return m_fields; }
    FieldValues &fields() { return m_fields; }
    // The custom fields' definitions among them (an "ExtendedAttribute"
    // group each: FieldID, FieldName, Alias and the rest), and replacing them.
    QList<FieldValues> customFieldDefinitions() const;
    void setCustomFieldDefinitions(const QList<FieldValues> &definitions);
    // What the plan file gave its project summary row beyond its name and
    // dates (the project's totals, baselines...).
    const FieldValues &summaryTaskFields() const { return m_summaryTaskFields; }
    void setSummaryTaskFields(const FieldValues &fields) { m_summaryTaskFields = fields; }
    // Resource rows that name nobody (the built-in unassigned resource,
    // blank rows), each whole as the file had it, so that saving keeps them.
    const QList<FieldValues> &unnamedResources() const { return m_unnamedResources; }
    void setUnnamedResources(const QList<FieldValues> &resources) { m_unnamedResources = resources; }

    // Calendars: none means the standard calendar. The project's calendar is
    // named by UID (-1: the first base calendar).
    const QList<Calendar> &calendars() const { return m_calendars; }
    void setCalendars(QList<Calendar> calendars) { m_calendars = std::move(calendars); }
    int calendarUid() const { return m_calendarUid; }
    void setCalendarUid(int uid) { m_calendarUid = uid; }
    // The calendar with this UID, or nullptr.
    const Calendar *calendarByUid(int uid) const;
    // The project's calendar: the one named, else the first base calendar,
    // else the standard calendar.
    Calendar projectCalendar() const;

    // Task slots.
    const QList<Task> &tasks() const { return m_tasks; }
    int taskCount() const { return int(m_tasks.size()); }
    const Task &task(int row) const { return m_tasks.at(row); }
    // Direct access for edits that need no checks (name, dates, percent
    // complete...). The indexed fields (id, uid, blank and predecessors)
    // stay with renumber(), the adders and setPredecessorsText().
    Task &taskAt(int row) { return m_tasks[row]; }
    // The row holding a unique ID, or -1.
    int rowOfUid(int uid) const;
    // The row whose task has this ID, or -1.
    int rowOfId(int id) const;

    // Appends a slot as given (the plan builder of the readers); its UID must
    // be new.
    void appendTask(Task task);
    // Room for this many slots in all, so that appending them one by one
    // leaves no unused room behind (a read plan of 100,000 tasks).
    void reserveTasks(int count) { m_tasks.reserve(count); }
    // Appends a new task with a fresh UID and the next ID, at the outline
    // level of the last task, one day long (estimated when new tasks are).
    Task &addTask(const QString &name);
    // Appends a blank row with a fresh UID.
    void addBlankRow();
    // Removes a slot and the links to it, as removeTasks does.
    void removeTask(int row);
    // Inserts a slot as given at a row (0 to taskCount()); its UID must be
    // new. The rows below move down and are renumbered.
    void insertTask(int row, Task task);
    // Removes the slots at these rows (any order, each once) and the links to
    // them in one pass over the rows, however many rows go.
    void removeTasks(const QList<int> &rows);
    // Moves count rows from first so that they start at destination, a row
    // of the project as it is without them; only the rows in between change.
    void moveTasks(int first, int count, int destination);
    // Puts a slot back as it was (an undo): the task in that row, with the
    // same UID, is replaced and its links are indexed anew. No checks beyond
    // the UID: the caller hands back a state the project once had.
    void replaceTask(int row, Task task);
    // The UIDs of the tasks that name this one as predecessor.
    QList<int> successorUids(int uid) const;
    // IDs become row + 1.
    void renumber();
    // IDs from this row down become row + 1 (the rows above kept theirs).
    void renumberFrom(int row);
    // A UID no slot has yet: one above the highest.
    int nextTaskUid() const;
    // True when every index agrees with the rows (a check for tests).
    bool indexesAreConsistent() const;

    // Predecessors as text on the current IDs, and back; setting refuses an
    // ID that is no task of the project, a blank row, the task itself and a
    // link that closes a circle.
    QString predecessorsText(int row, DurationText::Style style = DurationText::Style::Long) const;
    void setPredecessorsText(int row, const QString &text);
    // Sets a task's predecessors as links on UIDs, with the checks of
    // setPredecessorsText.
    void setPredecessorLinks(int row, const QList<TaskLink> &links);
    // Resource names as text, and back; setting adds resources new names need.
    QString resourceNamesText(int row) const;
    void setResourceNamesText(int row, const QString &text);
    // The duration shown for a task ("1 day?").
    QString durationText(int row, DurationText::Style style = DurationText::Style::Long) const;
    // Sets an outline level; refuses a level below 1 and one more than one
    // below the task above. Summary flags follow.
    void setOutlineLevel(int row, int level);
    // A task is a summary when the next task below it is deeper.
    void updateSummaryFlags();
    // The same for the tasks from first to last and the task above them.
    void updateSummaryFlags(int first, int last);

    // Resources.
    const QList<Resource> &resources() const { return m_resources; }
    void appendResource(const Resource &resource);
    // Replaces every resource (an undo of resources added by names).
    void setResources(const QList<Resource> &resources);
    // The resource with this UID, or nullptr.
    const Resource *resourceByUid(int uid) const;
    // Gives the resource with this UID its calendar (nothing when there is none such).
    void setResourceCalendarUid(int resourceUid, int calendarUid);
    // Gives the resource with this UID the values it has no member for.
    void setResourceFields(int resourceUid, const FieldValues &fields);
    // The UID of the resource with this name, adding one when there is none.
    int resourceUidForName(const QString &name);
    // A unique ID no assignment of the project has yet (nor the kept work of
    // a task without a resource): one above the highest.
    int nextAssignmentUid() const;

    bool operator==(const Project &) const = default;

    // A copy that shares the rows and resources with this project until
    // either side changes them, and shares none of the indexes: its own are
    // built again as it is used. Taken as a snapshot to be written out on
    // another thread, it makes the next change here copy the rows alone
    // rather than the rows and every index.
    Project valueCopy() const;

private:
    // The indexes beside the rows. Not part of the project's value: two
    // projects with the same rows are equal however their indexes were built.
    struct Indexes
    {
        // Row of each UID, true for the rows above validRows; rows from
        // there on moved and are indexed again when next looked up.
        // Rows inserted or removed in the middle shift the rows below
        // without touching their entries: each entry holds the row it had
        // after `stamp` shifts, and a lookup applies the shifts since.
        struct RowEntry
        {
            int row = -1;
            int stamp = 0;
        };
        struct Shift
        {
            int from; // rows from here on moved...
            int by;   // ...by this many rows
        };
        QHash<int, RowEntry> rowByUid;
        int validRows = 0;
        QList<Shift> shifts;
        // First row of each ID, when idsValid; built when first needed
        // (IDs are row + 1 in most projects, found without it).
        QHash<int, int> rowById;
        bool idsValid = false;
        // The highest UID of any slot, unless the slot holding it was removed.
        int highestUid = 0;
        bool highestUidValid = true;
        // The successors of each task, by UID: one entry per link; built
        // again from the rows when not valid.
        QHash<int, QList<int>> successorsOf;
        bool successorsValid = true;
        // Resources: index by UID, UID of the first resource of each name.
        QHash<int, int> resourceByUid;
        QHash<QString, int> resourceUidByName;
        int highestResourceUid = 0;
        // The highest unique ID of any assignment, unless not yet looked for.
        int highestAssignmentUid = 0;
        bool highestAssignmentUidValid = true;

        bool operator==(const Indexes &) const { return true; }
    };

    void checkRow(int row) const;
    void updateSummaryFlagsAround(int row);
    bool linkWouldCycle(int successorUid, const QList<int> &predecessorUids) const;
    void indexRowsFrom(int row) const;
    void ensureSuccessors() const;
    void indexRow(int row) const;
    void shiftRows(int from, int by);
    void indexLinks(int successorUid, const QList<TaskLink> &links);
    void unindexLinks(int successorUid, const QList<TaskLink> &links);
    void setPredecessors(int row, const QList<TaskLink> &links);
    void numberAssignments(Task &task) const;

    QString m_name;
    QString m_title;
    QDateTime m_start;
    WorkTime m_workTime;
    DurationUnit m_defaultDurationUnit = DurationUnit::Days;
    bool m_newTasksEstimated = true;
    bool m_scheduleFromStart = true;
    QDateTime m_finish;
    bool m_calculatesAutomatically = true;
    QList<Calendar> m_calendars;
    int m_calendarUid = -1;
    QList<Task> m_tasks;
    QList<Resource> m_resources;
    FieldValues m_fields;
    FieldValues m_summaryTaskFields;
    QList<FieldValues> m_unnamedResources;

    // Lookups repair what moved, so they may change the indexes.
    mutable Indexes m_index;
};

} // namespace planhost
