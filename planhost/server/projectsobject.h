#pragma once

#include "automation.h"
#include "plansession.h"

namespace planhost {

// The collection of open projects: count, Item(position from 1) and add(),
// which starts a new, empty project and makes it the active one.
class ProjectsObject : public vantor::automation::Object
{
public:
    explicit ProjectsObject(PlanSession &session);

    vantor::automation::Value get(const QString &member) override;
    void set(const QString &member, const vantor::automation::Value &value) override;
    vantor::automation::Value call(const QString &member, const QList<vantor::automation::Value> &positional,
                                   const QList<vantor::automation::NamedArgument> &named) override;
    vantor::automation::Value defaultValue() override;

private:
    PlanSession &m_session;
};

} // namespace planhost
