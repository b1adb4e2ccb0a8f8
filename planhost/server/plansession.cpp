/*
 * Keeps the open projects of an instance as owned records with ids from a counter that is never
 * reused, tracks the active one and the visible flag, and emits a signal for each change. Reading
 * and writing go through the PlanFileAccess it was given. Automatic calculation is deferred for
 * projects that automation clients are changing: beginClientChange marks them,
 * calculateAutomatically records a wait instead of running, and endClientChanges runs the waiting
 * calculations and releases every project at once.
 */
#include "plansession.h"

#include "failure.h"

#include "automation.h"
#include "filename.h"
#include "savetarget.h"

#include <QFileInfo>

namespace planhost {

using vantor::Failure;
namespace errors = vantor::errors;

PlanSession::PlanSession(PlanFileAccess &files, QObject *parent) : QObject(parent), m_files(files) {}

PlanSession::~PlanSession() = default;

OpenProject &PlanSession::adopt(std::unique_ptr<OpenProject> project)
{
    // Ids come from a counter that never goes back, so the id of a closed project is never handed
    // to another.
    project->id = m_nextId++;
    m_projects.push_back(std::move(project));
    OpenProject &added = *m_projects.back();
    m_activeId = added.id;
    emit projectOpened(added.id);
    emit activeChanged(added.id);
    return added;
}

OpenProject &PlanSession::openFile(const QString &path, bool readOnly, const QString &password)
{
    auto opened = std::make_unique<OpenProject>();
    // The file is read first; if the read throws, nothing is added and the active project stays as
    // it was.
    opened->project = m_files.readNoting(path, password, &opened->notWritten);
    opened->path = FileName::absolute(path);
    opened->displayName = QFileInfo(path).fileName();
    opened->readOnly = readOnly;
    return adopt(std::move(opened));
}

OpenProject &PlanSession::addProject(const QDateTime &start)
{
    auto added = std::make_unique<OpenProject>();
    // The untitled counter is never reset: after Project1 and Project2 are closed, the next new
    // project is still Project3.
    added->displayName = QStringLiteral("Project%1").arg(m_nextUntitled++);
    added->project.setName(added->displayName);
    added->project.setStart(start);
    return adopt(std::move(added));
}

OpenProject &PlanSession::addRestored(Project project, const QString &displayName)
{
    auto added = std::make_unique<OpenProject>();
    added->project = std::move(project);
    added->displayName = displayName;
    added->modified = true;
    // Numbered here rather than through adopt, which would always make it active.
    added->id = m_nextId++;
    m_projects.push_back(std::move(added));
    OpenProject &restored = *m_projects.back();
    emit projectOpened(restored.id);
    // find returns nullptr both when no project has been active (id 0) and when the active one was
    // closed.
    if (!find(m_activeId)) {
        m_activeId = restored.id;
        emit activeChanged(restored.id);
    }
    return restored;
}

void PlanSession::close(int id)
{
    const auto found = std::find_if(m_projects.begin(), m_projects.end(), [id](const auto &project) { return project->id == id; });
    if (found == m_projects.end())
        throw Failure(errors::MethodFailed, QStringLiteral("The project is not open"));
    m_projects.erase(found);
    // The project's pending client change and waiting calculation go with it, so endClientChanges
    // will not report it.
    m_clientChanging.remove(id);
    m_calculationWaiting.remove(id);
    emit projectClosed(id);
    if (m_activeId == id) {
        // The last project in the list, the most recently added of those left, becomes active; the
        // id is 0 when none are left.
        m_activeId = m_projects.empty() ? 0 : m_projects.back()->id;
        emit activeChanged(m_activeId);
    }
}

void PlanSession::save(int id, const QString &path)
{
    OpenProject &project = require(id);
    // An empty path means the project's own file, whose path is already absolute.
    const QString target = path.isEmpty() ? project.path : FileName::absolute(path);
    if (target.isEmpty())
        throw Failure(errors::MethodFailed, QStringLiteral("\"%1\" has no file yet: save it under a name").arg(project.displayName));
    // Only the project's own file is barred; the same project can be written under another name
    // and is writable from then on.
    if (project.readOnly && target == project.path)
        throw Failure(errors::MethodFailed, QStringLiteral("\"%1\" is open read-only: save it under another name").arg(project.path));
    SaveTarget::check(target);
    // The record changes only after the write succeeds; a throw from check or write leaves path,
    // name and flags as they were.
    m_files.write(project.project, target);
    project.path = target;
    project.displayName = QFileInfo(target).fileName();
    project.readOnly = false;
    project.modified = false;
    project.mayBeIncomplete = false;
    project.notWritten.clear();
    emit projectChanged(id);
}

OpenProject *PlanSession::find(int id)
{
    for (const auto &project : m_projects)
        if (project->id == id)
            return project.get();
    return nullptr;
}

OpenProject &PlanSession::require(int id)
{
    if (OpenProject *project = find(id))
        return *project;
    throw Failure(errors::MethodFailed, QStringLiteral("The project has been closed"));
}

OpenProject *PlanSession::active()
{
    return find(m_activeId);
}

void PlanSession::setActive(int id)
{
    if (id != m_activeId && find(id)) {
        m_activeId = id;
        emit activeChanged(id);
    }
}

void PlanSession::markModified(int id, AfterChange after)
{
    if (OpenProject *project = find(id)) {
        project->modified = true;
        if (after == AfterChange::Calculate)
            calculateAutomatically(id);
        // Emitted whether or not the calculation ran, because the change itself must reach the
        // windows.
        emit projectChanged(id);
    }
}

bool PlanSession::calculateAutomatically(int id)
{
    OpenProject *project = find(id);
    // A join never moves a date its plans give: the plan it builds keeps its
    // switch, and calculates with the user's first change after it.
    if (!project || !project->project.calculatesAutomatically() || project->join)
        return false;
    // A client making thousands of changes one by one waits for one
    // calculation at the end, not one per change.
    if (m_clientChanging.contains(id)) {
        // The waiting id is taken up by endClientChanges, which calculates once for the whole
        // batch.
        m_calculationWaiting.insert(id);
        return false;
    }
    // The old problem is cleared and kept for comparison: a plan that failed before and now
    // calculates ends with an empty problem, which differs, so the windows are told.
    const QString problemBefore = std::exchange(project->calculationProblem, {});
    bool ran = true;
    try {
        Scheduler::calculate(project->project);
    } catch (const vantor::Failure &failure) {
        project->calculationProblem = failure.description();
        ran = false;
    }
    // The windows say why the dates stay, or that they follow again.
    if (project->calculationProblem != problemBefore)
        emit projectChanged(id);
    return ran;
}

QHash<int, QString> PlanSession::conflicts(int id)
{
    return Scheduler::conflicts(require(id).project);
}

QList<ScheduleConflict> PlanSession::calculate(int id)
{
    OpenProject &project = require(id);
    // A failure from Scheduler::calculate propagates to the caller, and the waiting flag and
    // recorded problem stay as they were.
    const QList<ScheduleConflict> conflicts = Scheduler::calculate(project.project);
    // A full calculation makes any deferred one unneeded.
    m_calculationWaiting.remove(id);
    project.calculationProblem.clear();
    project.modified = true;
    emit projectChanged(id);
    return conflicts;
}

void PlanSession::markMayBeIncomplete(int id)
{
    // Only a project with unsaved changes is flagged, and only once, so repeated calls emit a
    // single projectChanged.
    if (OpenProject *project = find(id); project && project->modified && !project->mayBeIncomplete) {
        project->mayBeIncomplete = true;
        emit projectChanged(id);
    }
}

void PlanSession::beginClientChange(int id)
{
    // Each id is announced once until endClientChanges clears the set; ids of closed projects are
    // ignored.
    if (!m_clientChanging.contains(id) && find(id)) {
        m_clientChanging.insert(id);
        emit clientChangeBegun(id);
    }
}

void PlanSession::endClientChanges()
{
    // Both sets are emptied before any signal goes out, so calculateAutomatically now runs instead
    // of deferring, and a handler that begins a new change starts a fresh batch.
    const QSet<int> ended = std::exchange(m_clientChanging, {});
    const QSet<int> waiting = std::exchange(m_calculationWaiting, {});
    for (const int id : ended) {
        // Calculated before the windows take the clients' changes as one step.
        if (waiting.contains(id) && calculateAutomatically(id))
            emit projectChanged(id);
        // Every released project is announced, whether or not it waited for a calculation.
        emit clientChangesEnded(id);
    }
}

void PlanSession::setVisible(bool visible)
{
    // Setting the same value again emits nothing.
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibleChanged(visible);
}

void PlanSession::endJoin(int id, const QStringList &summary)
{
    OpenProject &open = require(id);
    open.join.reset();
    // The join's deferred calculation is dropped; with the join gone, the next change calculates
    // the project.
    m_calculationWaiting.remove(id);
    open.joinSummary = summary;
    emit joinEnded(id);
}

} // namespace planhost
