/*
 * Gives automation the task rows of one open project: the row count, a TaskObject for each row
 * position, and add, which appends a named task. Items are handed out by unique ID, so they keep
 * following their task after rows shift.
 */
#include "tasksobject.h"

#include "automationmembers.h"
#include "taskobject.h"

namespace planhost {

using namespace members;
using vantor::automation::ObjectPtr;

TasksObject::TasksObject(PlanSession &session, int projectId) : m_session(session), m_projectId(projectId) {}

Value TasksObject::get(const QString &member)
{
    return call(member, {}, {});
}

void TasksObject::set(const QString &member, const Value &)
{
    if (is(member, "count"))
        throw Failure(errors::MethodFailed, QStringLiteral("Tasks.count cannot be assigned"));
    unknown("Tasks", member);
}

Value TasksObject::call(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named)
{
    OpenProject &open = m_session.require(m_projectId);
    if (is(member, "count")) {
        noArguments(QStringLiteral("Tasks.count"), positional, named);
        return qint64(open.project.taskCount());
    }
    if (is(member, "Item")) {
        if (positional.size() != 1 || !named.isEmpty())
            throw Failure(errors::WrongArguments, QStringLiteral("Tasks.Item takes one position"));
        const qint64 position = positional.first().toInt();
        // Positions are 1-based: with 10 rows, Item(10) takes row index 9 and Item(11) is refused.
        if (position < 1 || position > open.project.taskCount())
            throw Failure(errors::InvalidArgument,
                          QStringLiteral("There is no task %1: the project has %2 task rows").arg(position).arg(open.project.taskCount()));
        return ObjectPtr(std::make_shared<TaskObject>(m_session, m_projectId, open.project.task(int(position - 1)).uid));
    }
    if (is(member, "add")) {
        if (positional.size() > 1 || !named.isEmpty())
            throw Failure(errors::WrongArguments, QStringLiteral("Tasks.add takes the task's name"));
        m_session.beginClientChange(m_projectId);
        // With no argument the name is an empty string; the uid is copied at once, so the returned
        // object follows the task by ID.
        const Task &added = open.project.addTask(positional.value(0).toString());
        const int uid = added.uid;
        m_session.markModified(m_projectId);
        return ObjectPtr(std::make_shared<TaskObject>(m_session, m_projectId, uid));
    }
    unknown("Tasks", member);
}

Value TasksObject::defaultValue()
{
    return get(QStringLiteral("count"));
}

} // namespace planhost
