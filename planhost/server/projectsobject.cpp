/*
 * Exposes the session's list of open projects to automation: the count, a ProjectObject by
 * position, and a new project from add. Every property read goes through call with no arguments.
 */
#include "projectsobject.h"

#include "automationmembers.h"
#include "projectobject.h"

namespace planhost {

using namespace members;
using vantor::automation::ObjectPtr;

ProjectsObject::ProjectsObject(PlanSession &session) : m_session(session) {}

Value ProjectsObject::get(const QString &member)
{
    // Reading add as a property therefore also creates a project, and reading Item fails for lack
    // of its one argument.
    return call(member, {}, {});
}

void ProjectsObject::set(const QString &member, const Value &)
{
    if (is(member, "count"))
        throw Failure(errors::MethodFailed, QStringLiteral("Projects.count cannot be assigned"));
    unknown("Projects", member);
}

Value ProjectsObject::call(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named)
{
    if (is(member, "count")) {
        noArguments(QStringLiteral("Projects.count"), positional, named);
        return qint64(m_session.projects().size());
    }
    if (is(member, "add")) {
        noArguments(QStringLiteral("Projects.add"), positional, named);
        return ObjectPtr(std::make_shared<ProjectObject>(m_session, m_session.addProject().id));
    }
    if (is(member, "Item")) {
        if (positional.size() != 1 || !named.isEmpty())
            throw Failure(errors::WrongArguments, QStringLiteral("Projects.Item takes one position"));
        const qint64 position = positional.first().toInt();
        const auto &projects = m_session.projects();
        if (position < 1 || position > qint64(projects.size()))
            throw Failure(errors::InvalidArgument, QStringLiteral("There is no project %1").arg(position));
        // Positions count from 1, so Item(1) is projects.at(0); the ProjectObject keeps the
        // project's id, not its position.
        return ObjectPtr(std::make_shared<ProjectObject>(m_session, projects.at(size_t(position - 1))->id));
    }
    unknown("Projects", member);
}

Value ProjectsObject::defaultValue()
{
    return get(QStringLiteral("count"));
}

} // namespace planhost
