#pragma once

#include "automation.h"
#include "planfileaccess.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace planhost {
class PlanSession;
}

namespace vantor::test {

// Plan files held in memory: a registered path reads as its project, any
// other path fails as a missing file does. Saving keeps the project under
// its path.
class MemoryPlanFiles : public planhost::PlanFileAccess
{
public:
    void add(const QString &path, const planhost::Project &project) { m_files.insert(path, project); }

    planhost::Project read(const QString &path) override;
    void write(const planhost::Project &project, const QString &path) override;

    // The paths saved to, in order.
    const QStringList &saves() const { return m_saves; }

private:
    QHash<QString, planhost::Project> m_files;
    QStringList m_saves;
};

// planhost's own application object run in this process: every
// createObject is a new instance, a session of its own over plan files held
// in memory, reached through the same objects a planhost process serves.
// getObject attaches to the instance a visible planhost would let clients
// reach: the first one shown that has not been told to quit.
class InProcessPlanhost : public automation::ObjectFactory
{
public:
    InProcessPlanhost();
    ~InProcessPlanhost() override;

    automation::ObjectPtr createObject(const QString &className) override;
    automation::ObjectPtr getObject(const QString &className) override;

    // Makes a plan file available to FileOpen under its path.
    void addFile(const QString &path, const planhost::Project &project) { m_files.add(path, project); }
    MemoryPlanFiles &files() { return m_files; }

    // The instances made so far, in order.
    int instanceCount() const { return int(m_instances.size()); }
    planhost::PlanSession &session(int instance) const;
    // Whether the instance was told to quit.
    bool hasQuit(int instance) const;
    // How many application objects callers still hold.
    int liveApplications() const;

private:
    struct Instance;
    automation::ObjectPtr attach(Instance &instance);

    MemoryPlanFiles m_files;
    std::vector<std::unique_ptr<Instance>> m_instances;
};

} // namespace vantor::test
