#pragma once

#include "automation.h"
#include "plansession.h"
#include "projectbound.h"

namespace planhost {

// One open project: its Tasks, Name and FullName; and the bulk members a
// join uses: PlanData (the whole plan, packed) read from each source, and
// AddJoinSource, TakeJoinValues and EndJoin on the joined project.
class ProjectObject : public vantor::automation::Object, public ProjectBound
{
public:
    ProjectObject(PlanSession &session, int projectId);

    vantor::automation::Value get(const QString &member) override;
    void set(const QString &member, const vantor::automation::Value &value) override;
    vantor::automation::Value call(const QString &member, const QList<vantor::automation::Value> &positional,
                                   const QList<vantor::automation::NamedArgument> &named) override;
    vantor::automation::Value defaultValue() override;
    void holderGone() override { m_session.markMayBeIncomplete(m_projectId); }

private:
    vantor::automation::Value addJoinSource(const QList<vantor::automation::Value> &positional,
                                            const QList<vantor::automation::NamedArgument> &named);
    vantor::automation::Value takeJoinValues(const QList<vantor::automation::Value> &positional,
                                             const QList<vantor::automation::NamedArgument> &named);
    vantor::automation::Value endJoin(const QString &failures);

    PlanSession &m_session;
    int m_projectId;
};

} // namespace planhost
