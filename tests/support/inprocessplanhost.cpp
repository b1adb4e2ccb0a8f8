/*
 * Serves planhost's application objects from this process. MemoryPlanFiles stands in for plan file
 * access, and each createObject adds an Instance whose PlanSession works over those shared files.
 * attach hands out a new ApplicationObject for an instance and keeps a weak pointer to it, so
 * liveApplications can count the objects callers still hold. getObject reuses an existing
 * instance, and the quit flag it checks is set from the session's quitRequested signal.
 */
#include "inprocessplanhost.h"

#include "applicationobject.h"
#include "planfileerror.h"
#include "plansession.h"

namespace vantor::test {

using automation::ObjectPtr;
namespace errors = vantor::errors;

planhost::Project MemoryPlanFiles::read(const QString &path)
{
    const auto found = m_files.constFind(path);
    // An unregistered path throws CannotOpen, as a missing file would.
    if (found == m_files.constEnd())
        throw planhost::PlanFileError(planhost::PlanFileError::Kind::CannotOpen, path, QStringLiteral("there is no such file"));
    return *found;
}

void MemoryPlanFiles::write(const planhost::Project &project, const QString &path)
{
    m_files.insert(path, project);
    // Every write is recorded, so saving the same path twice lists it twice.
    m_saves.append(path);
}

struct InProcessPlanhost::Instance
{
    explicit Instance(MemoryPlanFiles &files) : session(files)
    {
        // Capturing this is sound only because each Instance lives behind a unique_ptr, so its
        // address stays fixed as m_instances grows.
        QObject::connect(&session, &planhost::PlanSession::quitRequested, [this] { quit = true; });
    }

    planhost::PlanSession session;
    bool quit = false;
    std::vector<std::weak_ptr<automation::Object>> applications;
};

InProcessPlanhost::InProcessPlanhost() = default;
InProcessPlanhost::~InProcessPlanhost() = default;

ObjectPtr InProcessPlanhost::attach(Instance &instance)
{
    auto application = std::make_shared<planhost::ApplicationObject>(instance.session);
    // A weak pointer does not keep the object alive; expired entries are never removed, so
    // liveApplications scans them all.
    instance.applications.push_back(application);
    return application;
}

ObjectPtr InProcessPlanhost::createObject(const QString &className)
{
    // An unknown class fails before any instance is made, so instanceCount does not change.
    if (!automation::isPlanClass(className))
        throw Failure(errors::CannotCreateObject, QStringLiteral("No class is registered as \"%1\"").arg(className));
    m_instances.push_back(std::make_unique<Instance>(m_files));
    return attach(*m_instances.back());
}

ObjectPtr InProcessPlanhost::getObject(const QString &className)
{
    if (automation::isPlanClass(className)) {
        // Instances are scanned in creation order, so the earliest visible one that has not quit
        // wins; a non-plan class name ends at the same NoRunningInstance failure.
        for (const auto &instance : m_instances) {
            if (instance->session.isVisible() && !instance->quit)
                return attach(*instance);
        }
    }
    throw Failure(errors::NoRunningInstance, QStringLiteral("No running instance of \"%1\"").arg(className));
}

planhost::PlanSession &InProcessPlanhost::session(int instance) const
{
    // at() throws std::out_of_range for an index outside the instances made.
    return m_instances.at(size_t(instance))->session;
}

bool InProcessPlanhost::hasQuit(int instance) const
{
    return m_instances.at(size_t(instance))->quit;
}

int InProcessPlanhost::liveApplications() const
{
    int live = 0;
    for (const auto &instance : m_instances) {
        for (const auto &application : instance->applications)
            live += application.expired() ? 0 : 1;
    }
    return live;
}

} // namespace vantor::test
