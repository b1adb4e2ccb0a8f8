#pragma once

#include "automation.h"
#include "plansession.h"
#include "projectbound.h"

namespace planhost {

// One task slot of an open project, as automation sees it. It follows the
// slot by its unique ID, so it stays the same task when rows are renumbered;
// once the slot or its project is gone, every call fails.
class TaskObject : public vantor::automation::Object, public ProjectBound
{
public:
    TaskObject(PlanSession &session, int projectId, int taskUid);

    vantor::automation::Value get(const QString &member) override;
    void set(const QString &member, const vantor::automation::Value &value) override;
    vantor::automation::Value call(const QString &member, const QList<vantor::automation::Value> &positional,
                                   const QList<vantor::automation::NamedArgument> &named) override;
    vantor::automation::Value defaultValue() override;
    void holderGone() override { m_session.markMayBeIncomplete(m_projectId); }

    int projectId() const { return m_projectId; }
    int taskUid() const { return m_taskUid; }

private:
    int row(OpenProject &project) const;

    PlanSession &m_session;
    int m_projectId;
    int m_taskUid;
};

} // namespace planhost
