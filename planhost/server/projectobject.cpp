/*
 * Serves one open project to automation by its id, looking the project up through the session's
 * require on each access instead of holding it. Reads return plain fields, a fresh TasksObject, or
 * the plan packed by PlanTransfer. A join runs on the target project in this order: AddJoinSource
 * for each source's PlanData, then TakeJoinValues with the number that source got, then EndJoin.
 * Each change sits between beginClientChange and markModified.
 */
#include "projectobject.h"

#include "automationmembers.h"
#include "plantransfer.h"
#include "tasksobject.h"

namespace planhost {

using namespace members;
using vantor::automation::ObjectPtr;

ProjectObject::ProjectObject(PlanSession &session, int projectId) : m_session(session), m_projectId(projectId) {}

Value ProjectObject::get(const QString &member)
{
    OpenProject &open = m_session.require(m_projectId);
    if (is(member, "Tasks"))
        return ObjectPtr(std::make_shared<TasksObject>(m_session, m_projectId));
    if (is(member, "Name"))
        return open.displayName;
    if (is(member, "FullName"))
        return open.path.isEmpty() ? open.displayName : open.path;
    if (is(member, "Saved"))
        return !open.modified;
    if (is(member, "ReadOnly"))
        return open.readOnly;
    if (is(member, "PlanData"))
        return PlanTransfer::pack(open.project, open.notWritten);
    if (is(member, "EndJoin"))
        return call(member, {}, {});
    unknown("Project", member);
}

void ProjectObject::set(const QString &member, const Value &)
{
    m_session.require(m_projectId);
    if (is(member, "Tasks") || is(member, "Name") || is(member, "FullName") || is(member, "Saved") || is(member, "ReadOnly")
        || is(member, "PlanData"))
        throw Failure(errors::MethodFailed, QStringLiteral("Project.%1 cannot be assigned").arg(member));
    unknown("Project", member);
}

Value ProjectObject::call(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named)
{
    if (is(member, "AddJoinSource"))
        return addJoinSource(positional, named);
    if (is(member, "TakeJoinValues"))
        return takeJoinValues(positional, named);
    if (is(member, "EndJoin")) {
        if (positional.size() > 1 || !named.isEmpty())
            throw Failure(errors::WrongArguments, QStringLiteral("Project.EndJoin takes the files that failed, one a line"));
        return endJoin(positional.value(0).toString());
    }
    // Any other member that is called must come without arguments and is answered as a read.
    noArguments(QStringLiteral("Project.") + member, positional, named);
    return get(member);
}

Value ProjectObject::defaultValue()
{
    return get(QStringLiteral("Name"));
}

Value ProjectObject::addJoinSource(const QList<Value> &positional, const QList<NamedArgument> &named)
{
    if (positional.size() != 2 || !named.isEmpty())
        throw Failure(errors::WrongArguments, QStringLiteral("Project.AddJoinSource takes a plan's PlanData and its file name"));
    OpenProject &open = m_session.require(m_projectId);
    const QString fileName = positional.at(1).toString();
    // Unpacking comes before beginClientChange, so text that is no packed plan fails before the
    // project is touched.
    PlanTransfer::Plan source = PlanTransfer::unpack(positional.at(0).toString(), fileName);
    m_session.beginClientChange(m_projectId);
    if (!open.join)
        open.join = std::make_shared<PlanMerge>();
    // The first source creates the merge; the number returned names this source in later
    // TakeJoinValues calls.
    const int number = open.join->addSource(open.project, std::move(source.project), fileName, source.notices);
    m_session.markModified(m_projectId);
    return qint64(number);
}

Value ProjectObject::takeJoinValues(const QList<Value> &positional, const QList<NamedArgument> &named)
{
    if (positional.size() != 2 || !named.isEmpty())
        throw Failure(errors::WrongArguments,
                      QStringLiteral("Project.TakeJoinValues takes a join source's number and its tasks' positions"));
    OpenProject &open = m_session.require(m_projectId);
    if (!open.join)
        throw Failure(errors::MethodFailed, QStringLiteral("No join is building this project"));
    const int source = int(positional.at(0).toInt());
    // "joined:source" pairs of task positions (from 1), separated by ";".
    QList<QPair<int, int>> rows;
    // All pairs are parsed before any change, so one bad pair refuses the call with nothing
    // changed. Example: "3:5; 4:7" gives rows (2,4) and (3,6), counted from 0; "3" has no colon,
    // leaves both flags false and is refused.
    for (const QString &pair : positional.at(1).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        bool joinedOk = false, sourceOk = false;
        const int joined = colon < 0 ? 0 : pair.left(colon).trimmed().toInt(&joinedOk);
        const int from = colon < 0 ? 0 : pair.mid(colon + 1).trimmed().toInt(&sourceOk);
        if (!joinedOk || !sourceOk)
            refuse(QStringLiteral("\"%1\" is no pair of task positions").arg(pair));
        rows.append({joined - 1, from - 1});
    }
    m_session.beginClientChange(m_projectId);
    for (const auto &[joined, from] : std::as_const(rows))
        open.join->takeTaskValues(open.project, source, joined, from);
    open.join->releaseSource(source);
    // Summary flags are recomputed once, after every row's values are taken.
    open.project.updateSummaryFlags();
    m_session.markModified(m_projectId);
    return qint64(rows.size());
}

Value ProjectObject::endJoin(const QString &failures)
{
    OpenProject &open = m_session.require(m_projectId);
    if (!open.join)
        throw Failure(errors::MethodFailed, QStringLiteral("No join is building this project"));
    m_session.beginClientChange(m_projectId);
    // Failed files come one per line, and empty lines are dropped; the summary goes back to the
    // client as one newline-joined text.
    const QStringList summary = open.join->finish(open.project, failures.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    m_session.markModified(m_projectId);
    m_session.endJoin(m_projectId, summary);
    return summary.join(QLatin1Char('\n'));
}

} // namespace planhost
