/*
 * Reads and writes one task's fields for automation, finding its row anew from the unique ID on
 * every call through row(), so the object keeps pointing at the same task however rows move. ID
 * and UniqueID can be read on any row; other fields can be read only on rows that hold a task.
 * Writes check the value and change the task inside a client change. DerivedValues then brings
 * dependent values up to date against a copy taken before the edit, and the project is marked
 * modified.
 */
#include "taskobject.h"

#include "automationmembers.h"
#include "derivedvalues.h"
#include "taskrules.h"

#include <cmath>

namespace planhost {

using namespace members;

TaskObject::TaskObject(PlanSession &session, int projectId, int taskUid)
    : m_session(session), m_projectId(projectId), m_taskUid(taskUid)
{
}

int TaskObject::row(OpenProject &project) const
{
    // A negative row means that no row holds this unique ID any more.
    const int found = project.project.rowOfUid(m_taskUid);
    if (found < 0)
        throw Failure(errors::MethodFailed, QStringLiteral("The task no longer exists"));
    return found;
}

Value TaskObject::get(const QString &member)
{
    OpenProject &open = m_session.require(m_projectId);
    const int at = row(open);
    const Task &task = open.project.task(at);
    if (is(member, "ID"))
        return qint64(task.id);
    if (is(member, "UniqueID"))
        return qint64(task.uid);
    // A blank row holds no task: none of its fields can be read.
    if (task.blank)
        throw Failure(errors::MethodFailed, QStringLiteral("Row %1 is a blank row: it holds no task").arg(task.id));
    if (is(member, "name"))
        return task.name;
    if (is(member, "duration")) {
        const double minutes = task.duration.minutes;
        // Whole minutes come back as an integer and fractional ones as a double: 480.0 gives 480,
        // and 90.5 stays 90.5. Magnitudes of 1e15 or more stay doubles, which keeps the conversion
        // to qint64 in range.
        return minutes == std::floor(minutes) && std::abs(minutes) < 1e15 ? Value(qint64(minutes)) : Value(minutes);
    }
    // An unset date is returned as an empty Value rather than as an invalid date.
    if (is(member, "Start"))
        return task.start.isValid() ? Value(task.start) : Value();
    if (is(member, "Finish"))
        return task.finish.isValid() ? Value(task.finish) : Value();
    if (is(member, "Predecessors"))
        return open.project.predecessorsText(at);
    if (is(member, "ResourceNames"))
        return open.project.resourceNamesText(at);
    if (is(member, "OutlineLevel"))
        return qint64(task.outlineLevel);
    if (is(member, "ConstraintType"))
        return qint64(int(task.constraintType));
    if (is(member, "PercentComplete"))
        return qint64(task.percentComplete);
    if (is(member, "ConstraintDate"))
        return task.constraintDate.isValid() ? Value(task.constraintDate) : Value();
    if (is(member, "Milestone"))
        return task.milestone;
    if (is(member, "Critical"))
        return task.critical;
    if (is(member, "Estimated"))
        return task.estimated();
    if (is(member, "Summary"))
        return task.summary;
    unknown("Task", member);
}

void TaskObject::set(const QString &member, const Value &value)
{
    OpenProject &open = m_session.require(m_projectId);
    const int at = row(open);
    // Blank rows are refused before the change begins, so nothing is opened or recorded for them.
    if (open.project.task(at).blank)
        throw Failure(errors::MethodFailed, QStringLiteral("Row %1 is a blank row: it holds no task").arg(open.project.task(at).id));
    m_session.beginClientChange(m_projectId);
    // A copy of the task before the edit, for DerivedValues to compare against once the field is
    // set.
    const Task before = open.project.task(at);
    Task &task = open.project.taskAt(at);
    if (is(member, "name")) {
        task.name = value.toString();
    } else if (is(member, "duration")) {
        const double minutes = value.toDouble();
        // NaN, infinities and negative minutes are refused; zero is allowed.
        if (!std::isfinite(minutes) || minutes < 0)
            refuse(QStringLiteral("A duration cannot be %1 minutes").arg(minutes));
        task.duration.minutes = minutes;
    } else if (is(member, "Start")) {
        task.start = value.toDateTime();
    } else if (is(member, "Finish")) {
        task.finish = value.toDateTime();
    } else if (is(member, "Predecessors")) {
        open.project.setPredecessorsText(at, value.toString());
    } else if (is(member, "ResourceNames")) {
        open.project.setResourceNamesText(at, value.toString());
    } else if (is(member, "OutlineLevel")) {
        const qint64 level = value.toInt();
        // Levels outside 1 to 1000 are refused; the level is set through the project rather than
        // on the task directly.
        if (level < 1 || level > 1000)
            refuse(QStringLiteral("Outline level %1 is not possible").arg(level));
        open.project.setOutlineLevel(at, int(level));
    } else if (is(member, "ConstraintType")) {
        const qint64 code = value.toInt();
        // A code must lie in 0 to 7 and must also be one that isConstraintTypeCode accepts;
        // TaskRules then adjusts the task to its new constraint type.
        if (code < 0 || code > 7 || !isConstraintTypeCode(int(code)))
            refuse(QStringLiteral("Constraint type %1 is not between 0 and 7").arg(code));
        task.constraintType = ConstraintType(code);
        TaskRules::constraintTypeChanged(task);
    } else if (is(member, "ConstraintDate")) {
        task.constraintDate = value.toDateTime();
    } else if (is(member, "Milestone")) {
        task.milestone = value.toBool();
    } else if (is(member, "PercentComplete")) {
        const qint64 percent = value.toInt();
        if (percent < 0 || percent > 100)
            refuse(QStringLiteral("Percent complete %1 is not between 0 and 100").arg(percent));
        task.percentComplete = int(percent);
    } else if (is(member, "Estimated")) {
        task.duration.estimated = value.toBool();
    } else if (is(member, "ID") || is(member, "UniqueID") || is(member, "Summary") || is(member, "Critical")) {
        throw Failure(errors::MethodFailed, QStringLiteral("Task.%1 cannot be assigned").arg(member));
    } else {
        unknown("Task", member);
    }
    // The milestone flag, work and cost follow, as they do for the window's edits.
    DerivedValues::taskEdited(open.project, at, before);
    m_session.markModified(m_projectId);
}

Value TaskObject::call(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named)
{
    // Called with no arguments, any member is read as a property.
    noArguments(QStringLiteral("Task.") + member, positional, named);
    return get(member);
}

Value TaskObject::defaultValue()
{
    return get(QStringLiteral("name"));
}

} // namespace planhost
