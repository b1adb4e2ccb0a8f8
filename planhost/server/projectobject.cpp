#include "projectobject.h"

#include "automationmembers.h"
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
    unknown("Project", member);
}

void ProjectObject::set(const QString &member, const Value &)
{
    m_session.require(m_projectId);
    if (is(member, "Tasks") || is(member, "Name") || is(member, "FullName") || is(member, "Saved") || is(member, "ReadOnly"))
        throw Failure(errors::MethodFailed, QStringLiteral("Project.%1 cannot be assigned").arg(member));
    unknown("Project", member);
}

Value ProjectObject::call(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named)
{
    noArguments(QStringLiteral("Project.") + member, positional, named);
    return get(member);
}

Value ProjectObject::defaultValue()
{
    return get(QStringLiteral("Name"));
}

} // namespace planhost
