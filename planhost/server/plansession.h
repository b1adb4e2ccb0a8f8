#pragma once

#include "openproject.h"
#include "planfileaccess.h"
#include "scheduler.h"

#include <QObject>
#include <QSet>
#include <memory>
#include <vector>

namespace planhost {

// The open projects of one planhost instance, the active one among them, and
// whether the instance is shown to the user. Automation objects and windows
// both work on it; it tells them of every change.
class PlanSession : public QObject
{
    Q_OBJECT
public:
    explicit PlanSession(PlanFileAccess &files, QObject *parent = nullptr);
    ~PlanSession() override;

    // Opens a plan file as a new project, which becomes active. A read-only
    // project is never written back to its file. password: the one a plan
    // protected for reading needs (throws PlanPasswordError without it).
    OpenProject &openFile(const QString &path, bool readOnly, const QString &password = {});
    // Adds a new, empty project without a file, which becomes active; it
    // starts at start (none: as its first tasks do).
    OpenProject &addProject(const QDateTime &start = {});
    // Adds a project brought back from elsewhere (a recovery copy) as an
    // unsaved project without a file. It becomes active only when no other
    // project is open, so a client working on the active project keeps it.
    OpenProject &addRestored(Project project, const QString &displayName);
    // Closes a project without saving it.
    void close(int id);
    // Saves a project to path ("" for its own file) and takes that file as
    // its own. Fails for a read-only project's own file, for a project
    // without a file and for a file that is no place for Project XML (see
    // SaveTarget): a plan file in another format is never written over.
    void save(int id, const QString &path = {});

    // The open project with this id, or nullptr.
    OpenProject *find(int id);
    // The open project with this id; throws when it has been closed.
    OpenProject &require(int id);
    // The active project, or nullptr when none is open.
    OpenProject *active();
    void setActive(int id);
    const std::vector<std::unique_ptr<OpenProject>> &projects() const { return m_projects; }

    // Records a change made to a project and tells the windows. Unless the
    // caller calculated already (the window's editor, which keeps what the
    // calculation moved in its undo step), the project is calculated when
    // it calculates automatically (see calculateAutomatically).
    enum class AfterChange { Calculate, CalculatedAlready };
    void markModified(int id, AfterChange after = AfterChange::Calculate);
    // The calculation that follows a change when the project calculates
    // automatically; true when it ran. A plan that cannot be calculated
    // keeps its dates (calculationProblem says why). While automation
    // clients change the project it waits: it runs once, when they let go.
    bool calculateAutomatically(int id);
    // Calculates the project's schedule (see Scheduler::calculate); returns
    // the constraints its links could not meet, throws when it cannot.
    QList<ScheduleConflict> calculate(int id);
    // Per task UID, why its present dates contradict its links or its
    // constraint (see Scheduler::conflicts).
    QHash<int, QString> conflicts(int id);
    // Records that a client went away while holding a project with unsaved
    // changes: the project it was building may be incomplete.
    void markMayBeIncomplete(int id);

    // Automation clients say so before they change a project, and the
    // instance when its last client has gone: in between, the windows hold
    // their own edits back and take the clients' changes as one step.
    void beginClientChange(int id);
    void endClientChanges();
    bool isClientChanging(int id) const { return m_clientChanging.contains(id); }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    // A join building the project through automation ended with this summary.
    void endJoin(int id, const QStringList &summary);

    // Asks the instance to end once the current call is answered.
    void requestQuit() { emit quitRequested(); }

signals:
    void projectOpened(int id);
    void projectClosed(int id);
    void projectChanged(int id);
    void activeChanged(int id);
    void visibleChanged(bool visible);
    void quitRequested();
    void clientChangeBegun(int id);
    void clientChangesEnded(int id);
    // A join that built the project ended; its summary is in the project.
    void joinEnded(int id);

private:
    OpenProject &adopt(std::unique_ptr<OpenProject> project);

    PlanFileAccess &m_files;
    std::vector<std::unique_ptr<OpenProject>> m_projects;
    int m_activeId = 0;
    int m_nextId = 1;
    int m_nextUntitled = 1;
    bool m_visible = false;
    QSet<int> m_clientChanging;
    // Projects changed by clients since they began: calculated when they let go.
    QSet<int> m_calculationWaiting;
};

} // namespace planhost
