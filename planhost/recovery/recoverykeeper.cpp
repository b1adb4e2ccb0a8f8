/*
 * Keeps a recovery copy on disk for each modified project of a PlanSession and hands copies left
 * by earlier instances back to it. Session signals reach changed(), which (re)starts a project's
 * two single-shot timers; whichever fires calls write(). write() takes a value snapshot and queues
 * the file write to m_writer, an object living on its own thread, whose result comes back queued
 * to written() on the keeper's thread. Saving or closing a project calls dropCopy(), which queues
 * the removal behind any write of that copy. Copies from takeLeftCopies() stay locked in
 * m_heldLeft until passed to restore(), keepForLater() or discard().
 */
#include "recoverykeeper.h"

#include "failure.h"
#include "planfileerror.h"

#include <QFile>
#include <QLockFile>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace planhost {

namespace {

// A lock held by a live instance is never taken over, however old; one left
// by an instance that died is.
std::unique_ptr<QLockFile> lockOf(const QString &copy)
{
    auto lock = std::make_unique<QLockFile>(RecoveryFolder::lockPathOf(copy));
    lock->setStaleLockTime(0);
    // tryLock(0) returns at once; null means another instance holds the lock.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

QString keptAsideText(const QString &failure, const QString &aside)
{
    // An empty aside means the rename failed, and only the failure text is returned.
    return aside.isEmpty() ? failure : failure + QStringLiteral(" It was kept aside as \"%1\".").arg(aside);
}

// A copy this planhost cannot take now but that is not damaged (too large,
// an error of the disk) holds work a later start may bring back.
bool isDamaged(const vantor::Failure &failure)
{
    // Any failure other than a PlanFileError counts as damaged, as does a PlanFileError of kind
    // Damaged.
    const auto *readError = dynamic_cast<const PlanFileError *>(&failure);
    return !readError || readError->kind() == PlanFileError::Kind::Damaged;
}

} // namespace

// Per project: copy is empty until the first write locks a name; writing is true while a write is
// queued or running, and pending records a request made meanwhile.
struct RecoveryKeeper::Kept
{
    QString copy;
    std::unique_ptr<QLockFile> lock;
    // The file a restored project was first opened from.
    QString originalPath;
    QTimer quiet;
    QTimer longest;
    bool writing = false;
    bool pending = false;
};

RecoveryKeeper::RecoveryKeeper(PlanSession &session, const RecoveryFolder &folder, QObject *parent)
    : QObject(parent), m_session(session), m_folder(folder)
{
    // No thread is started and no signal connected, so m_thread stays null and the destructor and
    // waitForWrites() return at once.
    if (!m_folder.prepare(&m_problem)) {
        std::fprintf(stderr, "planhost: %s\n", qPrintable(m_problem));
        return;
    }
    m_thread = new QThread(this);
    // Made without a parent so that it can move to the thread; deleteLater on finished deletes it
    // there.
    m_writer = new QObject;
    m_writer->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    m_thread->start();

    connect(&session, &PlanSession::projectOpened, this, &RecoveryKeeper::changed);
    connect(&session, &PlanSession::projectChanged, this, &RecoveryKeeper::changed);
    connect(&session, &PlanSession::projectClosed, this, &RecoveryKeeper::dropCopy);
    // Projects already open are handled as changed: modified ones get timers, and others reach
    // dropCopy(), which ignores ids without a record.
    for (const auto &project : session.projects())
        changed(project->id);
}

RecoveryKeeper::~RecoveryKeeper()
{
    if (!m_thread)
        return;
    for (auto &[id, kept] : m_kept) {
        kept->quiet.stop();
        kept->longest.stop();
    }
    // Everything asked of the writer so far is done before it stops.
    QMetaObject::invokeMethod(m_writer, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    m_thread->wait();
}

void RecoveryKeeper::setDelays(int quietMs, int longestMs)
{
    m_quietMs = quietMs;
    m_longestMs = longestMs;
}

void RecoveryKeeper::waitForWrites()
{
    if (!m_thread)
        return;
    QSemaphore done;
    QMetaObject::invokeMethod(m_writer, [&done] { done.release(); }, Qt::QueuedConnection);
    done.acquire();
}

QString RecoveryKeeper::copyOf(int projectId) const
{
    const auto found = m_kept.find(projectId);
    return found == m_kept.end() ? QString() : found->second->copy;
}

RecoveryKeeper::Kept &RecoveryKeeper::kept(int projectId)
{
    // operator[] inserts an empty slot for a new id; both timers are connected once, when the
    // record is made.
    auto &slot = m_kept[projectId];
    if (!slot) {
        slot = std::make_unique<Kept>();
        for (QTimer *timer : {&slot->quiet, &slot->longest}) {
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [this, projectId] { write(projectId); });
        }
    }
    return *slot;
}

void RecoveryKeeper::changed(int projectId)
{
    const OpenProject *open = m_session.find(projectId);
    if (!open)
        return;
    // Saved: the file holds it now.
    if (!open->modified) {
        dropCopy(projectId);
        return;
    }
    Kept &project = kept(projectId);
    // The quiet timer restarts on each change, but the longest timer only when idle: with a change
    // every 500 ms and delays of 1000 and 3000, a write still happens 3000 ms after the first
    // change.
    project.quiet.start(m_quietMs);
    if (!project.longest.isActive())
        project.longest.start(m_longestMs);
}

void RecoveryKeeper::write(int projectId)
{
    Kept &project = kept(projectId);
    // One write of a copy at a time; changes made meanwhile follow it.
    if (project.writing) {
        project.pending = true;
        return;
    }
    // Both timers are stopped so the other one does not write the same changes again.
    project.quiet.stop();
    project.longest.stop();
    project.pending = false;
    const OpenProject *open = m_session.find(projectId);
    // A project saved or closed since the timer started is not written.
    if (!open || !open->modified)
        return;
    if (project.copy.isEmpty()) {
        const QString copy = m_folder.newCopyPath();
        // When the lock fails, copy stays empty and the next write tries a new name.
        project.lock = lockOf(copy);
        if (!project.lock) {
            std::fprintf(stderr, "planhost: cannot lock the recovery copy \"%s\"\n", qPrintable(copy));
            return;
        }
        project.copy = copy;
    }
    RecoveryCopyInfo info;
    // A restored project has no path of its own; originalPath from its left copy keeps naming the
    // file it came from.
    info.originalPath = open->path.isEmpty() ? project.originalPath : open->path;
    info.projectName = open->displayName;
    info.savedAt = QDateTime::currentDateTimeUtc();
    // The snapshot shares the project's rows until the next change copies
    // them (its indexes are not shared, so they are not copied too); the
    // writer drops its share when done, in its own thread.
    Project snapshot = open->project.valueCopy();
    project.writing = true;
    QMetaObject::invokeMethod(
        m_writer,
        [this, projectId, copy = project.copy, info, snapshot = std::move(snapshot)]() mutable {
            // Moved into a local, the snapshot's share is dropped when this task ends on the
            // writer thread.
            const Project held = std::move(snapshot);
            bool ok = true;
            QString failure;
            try {
                RecoveryCopy::write(held, info, copy);
            } catch (const vantor::Failure &error) {
                ok = false;
                failure = error.description();
            }
            // Posted back queued, so written() runs on the keeper's thread and may touch m_kept.
            QMetaObject::invokeMethod(this, [this, projectId, ok, failure] { written(projectId, ok, failure); },
                                      Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void RecoveryKeeper::written(int projectId, bool ok, const QString &failure)
{
    // Only the first failure is printed; later ones still emit copyWritten with false.
    if (!ok && !m_reportedFailure) {
        m_reportedFailure = true;
        std::fprintf(stderr, "planhost: %s\n", qPrintable(failure));
    }
    const auto found = m_kept.find(projectId);
    // The record is gone when the project was closed while its write ran.
    if (found != m_kept.end()) {
        found->second->writing = false;
        if (found->second->pending)
            write(projectId);
    }
    emit copyWritten(projectId, ok);
}

void RecoveryKeeper::dropCopy(int projectId)
{
    const auto found = m_kept.find(projectId);
    if (found == m_kept.end())
        return;
    // Moved out and erased first, so the record's timers go with it and a later change starts a
    // new record.
    std::unique_ptr<Kept> project = std::move(found->second);
    m_kept.erase(found);
    if (!project->copy.isEmpty())
        removeInBackground(project->copy, std::move(project->lock));
}

void RecoveryKeeper::removeInBackground(const QString &copy, std::unique_ptr<QLockFile> lock)
{
    // After any write of it still under way; the lock goes once the file has.
    std::shared_ptr<QLockFile> held(std::move(lock));
    // Queued after any write of this copy, so no write runs after the removal; the lock is
    // released only once the file is gone.
    QMetaObject::invokeMethod(
        m_writer,
        [copy, held] {
            QFile::remove(copy);
            if (held)
                held->unlock();
        },
        Qt::QueuedConnection);
}

QList<LeftCopy> RecoveryKeeper::takeLeftCopies(QStringList *problems)
{
    QList<LeftCopy> left;
    if (!isKeeping())
        return left;
    for (const QString &copy : m_folder.copies()) {
        // A copy held since an earlier call is not offered twice.
        if (m_heldLeft.count(copy) > 0)
            continue;
        std::unique_ptr<QLockFile> lock = lockOf(copy);
        if (!lock)
            continue; // a running instance holds it
        try {
            const RecoveryCopyInfo info = RecoveryCopy::readInfo(copy);
            // The lock is kept only when both reads succeed; otherwise it is released when it goes
            // out of scope.
            left.append({copy, info, std::make_shared<const Project>(RecoveryCopy::readProject(copy))});
            m_heldLeft[copy] = std::move(lock);
        } catch (const vantor::Failure &failure) {
            // problems must not be null when a copy fails to read.
            if (isDamaged(failure))
                problems->append(keptAsideText(failure.description(), RecoveryFolder::setAside(copy)));
            else
                problems->append(failure.description() + QStringLiteral(" It stays where it is."));
        }
    }
    return left;
}

void RecoveryKeeper::restore(const QList<LeftCopy> &copies)
{
    for (const LeftCopy &left : copies) {
        auto held = m_heldLeft.extract(left.path);
        // extract() removes the entry, so copies this keeper does not hold, or has already handed
        // on, are skipped.
        if (held.empty() || !left.project)
            continue;
        const int id = m_session.addRestored(*left.project, left.info.projectName).id;
        Kept &restored = kept(id);
        // The record starts with its copy and lock set, so later writes replace that file rather
        // than make a new one.
        restored.copy = left.path;
        restored.lock = std::move(held.mapped());
        restored.originalPath = left.info.originalPath;
    }
}

void RecoveryKeeper::keepForLater(const QList<LeftCopy> &copies)
{
    // Erasing destroys the lock object, releasing the lock; the file stays.
    for (const LeftCopy &left : copies)
        m_heldLeft.erase(left.path);
}

void RecoveryKeeper::discard(const QList<LeftCopy> &copies)
{
    for (const LeftCopy &left : copies) {
        if (m_heldLeft.count(left.path) == 0)
            continue;
        // Removed while still locked; the lock goes with the erase after it.
        QFile::remove(left.path);
        m_heldLeft.erase(left.path);
    }
}

} // namespace planhost
