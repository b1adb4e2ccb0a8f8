#pragma once

#include "plansession.h"
#include "recoverycopy.h"
#include "recoveryfolder.h"

#include <QObject>
#include <QStringList>

#include <map>
#include <memory>

class QLockFile;
class QThread;
class QTimer;

namespace planhost {

// A copy left behind by an instance that ended without removing it, and
// the project read from it.
struct LeftCopy
{
    QString path;
    RecoveryCopyInfo info;
    std::shared_ptr<const Project> project;
};

// Keeps a recovery copy of every project of a visible instance that has
// unsaved changes, and brings back the copies an earlier instance left.
//
// A change starts two clocks: the copy is written once the changes have
// paused for QuietMs (a burst of automation calls has ended), and at the
// latest LongestMs after the first change not yet written. The main thread
// only takes a snapshot of the project (a value copy that shares the rows
// until either side changes them, see Project::valueCopy); a thread of its own writes it, and removes
// the copy when the project is saved or closed. Each copy is locked by the
// instance that holds it, so two instances never write or restore the same
// one. A crash or a kill leaves the copy for the next start.
class RecoveryKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int QuietMs = 1000;
    static constexpr int LongestMs = 3000;

    explicit RecoveryKeeper(PlanSession &session, const RecoveryFolder &folder = RecoveryFolder(), QObject *parent = nullptr);
    // Finishes the writes under way. Copies of projects still open stay.
    ~RecoveryKeeper() override;

    // False when the folder cannot be used: nothing is kept or offered, and
    // problem() says why.
    bool isKeeping() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

    void setDelays(int quietMs, int longestMs);
    // Waits until every write and removal asked for so far is done.
    void waitForWrites();
    // The copy of an open project, "" while none has been written.
    QString copyOf(int projectId) const;

    // The copies earlier instances left that no running instance holds, each
    // read whole, so that only what can be restored is offered; now held by
    // this one until restored, kept for later or discarded. A damaged copy is
    // set aside; one that cannot be read for another reason (too large, an
    // error of the disk) stays where it is for a later start. Either is
    // reported in problems.
    QList<LeftCopy> takeLeftCopies(QStringList *problems);
    // Opens each copy as an unsaved project, which keeps the copy as its own.
    void restore(const QList<LeftCopy> &copies);
    // Lets go of the copies, for the next start to offer again.
    void keepForLater(const QList<LeftCopy> &copies);
    // Removes the copies.
    void discard(const QList<LeftCopy> &copies);

signals:
    // A copy of the project has been written (or the write failed).
    void copyWritten(int projectId, bool written);

private:
    struct Kept;
    Kept &kept(int projectId);
    void changed(int projectId);
    void write(int projectId);
    void written(int projectId, bool ok, const QString &failure);
    void dropCopy(int projectId);
    void removeInBackground(const QString &copy, std::unique_ptr<QLockFile> lock);

    PlanSession &m_session;
    RecoveryFolder m_folder;
    QString m_problem;
    int m_quietMs = QuietMs;
    int m_longestMs = LongestMs;
    std::map<int, std::unique_ptr<Kept>> m_kept;
    std::map<QString, std::unique_ptr<QLockFile>> m_heldLeft;
    QThread *m_thread = nullptr;
    QObject *m_writer = nullptr;
    bool m_reportedFailure = false;
};

} // namespace planhost
