/*
 * Finds the test folders from build-time paths and an environment override, runs the planhost
 * program as a child process, and inspects processes, files and folders down to raw bytes.
 * TempTree wraps a QTemporaryDir. Its builders create missing parent folders first and return the
 * full path without reporting failures. Its destructor deletes the contents by bytes before the
 * QTemporaryDir member removes the top folder.
 */
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>

namespace vantor::test {

QString sharedDir()
{
    // VANTOR_TEST_SHARED_DIR stands in for the folder, so that a run can show
    // what the suites do without it (an empty value: not there).
    const QByteArray chosen = qgetenv("VANTOR_TEST_SHARED_DIR");
    // Only an unset variable falls back to the build-time folder; a set but empty one yields "".
    const QString dir = qEnvironmentVariableIsSet("VANTOR_TEST_SHARED_DIR") ? QString::fromLocal8Bit(chosen)
                                                                             : QStringLiteral(VANTOR_SHARED_DIR);
    if (dir.isEmpty())
        return {};
    // A missing path or one naming a plain file also gives "", so callers only need to test
    // isEmpty.
    return QFileInfo(dir).isDir() ? dir : QString();
}

QString sharedPath(const QString &relative)
{
    const QString shared = sharedDir();
    // The file itself is not checked: "plans/a.xml" gives the shared folder plus "/plans/a.xml"
    // even if no such file exists.
    return shared.isEmpty() ? QString() : shared + u'/' + relative;
}

QString othersDir()
{
    const QString shared = sharedDir();
    // The others folder must exist as a folder too, not just the shared folder.
    return shared.isEmpty() || !QFileInfo(shared + QStringLiteral("/others")).isDir() ? QString()
                                                                                       : shared + QStringLiteral("/others");
}

QString testDataDir()
{
    return QStringLiteral(VANTOR_TEST_DATA_DIR);
}

QString programDir()
{
    return QStringLiteral(VANTOR_PROGRAM_DIR);
}

QString planhostProgram()
{
    return programDir() + QStringLiteral("/planhost");
}

PlanhostRun runPlanhost(const QStringList &arguments)
{
    QProcess process;
    process.start(planhostProgram(), arguments);
    PlanhostRun run;
    // waitForFinished also returns false when the program could not be started, which is then
    // reported the same way as a timeout; kill followed by an unlimited wait makes sure the child
    // is reaped before return.
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("planhost did not finish");
        return run;
    }
    // After a crash exitCode() still holds a number, so the exit status decides whether it is kept
    // or replaced with -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after exit, so the whole output stays buffered in the QProcess
    // until then.
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QList<qint64> processesOf(const QString &executable)
{
    // The canonical path resolves links, so it can be compared with the /proc/<id>/exe targets,
    // which are absolute resolved paths.
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    QList<qint64> ids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        // Entries that are not numbers, such as "self", are not processes and are skipped.
        const qint64 id = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // A process that has ended but not been collected has no executable.
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == wanted)
            ids.append(id);
    }
    return ids;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which no real hash can equal because a
    // SHA-256 hex digest is always 64 characters.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

QList<QByteArray> entryNames(const QString &folder)
{
    QList<QByteArray> names;
    // The folder name is turned into local 8-bit bytes, and names are read back as bytes, so no
    // name is dropped; if opendir fails the result is simply empty.
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
    }
    // Sorting bytewise makes the result independent of the order readdir returns entries in.
    std::sort(names.begin(), names.end());
    return names;
}

TempTree::TempTree() = default;

// nftw walks without following links (FTW_PHYS) and visits children before their folder
// (FTW_DEPTH), so each folder is empty when it is removed, and a link is deleted itself and never
// its target. Level 0, the top folder, is skipped and left for QTemporaryDir. Multiplying remove's
// result by zero keeps the walk going past any failure. At most 16 directory handles are open at
// once.
TempTree::~TempTree()
{
    // QTemporaryDir reaches names through Qt, which cannot hold those that
    // are not UTF-8: empty the tree by bytes first.
    if (!m_dir.isValid())
        return;
    ::nftw(QFile::encodeName(m_dir.path()).constData(),
           [](const char *path, const struct stat *, int, FTW *where) { return where->level > 0 ? ::remove(path) * 0 : 0; }, 16,
           FTW_DEPTH | FTW_PHYS);
}

QString TempTree::root() const
{
    return m_dir.path();
}

QString TempTree::path(const QString &relative) const
{
    // The relative name is not normalised, so "" gives the top folder followed by "/".
    return m_dir.path() + QLatin1Char('/') + relative;
}

QString TempTree::file(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    // If opening fails no file is made, but the path is still returned; WriteOnly truncates any
    // existing file.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return full;
}

QString TempTree::dir(const QString &relative)
{
    const QString full = path(relative);
    QDir().mkpath(full);
    return full;
}

QString TempTree::link(const QString &relative, const QString &target)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    // QFile::link stores target unchanged, so a relative target is resolved from the link's own
    // folder; a failure, such as the name already existing, is ignored.
    QFile::link(target, full);
    return full;
}

// The pipe is created with mode 0600, reduced by the umask, and mkfifo's result is not checked.
QString TempTree::fifo(const QString &relative)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    ::mkfifo(QFile::encodeName(full).constData(), 0600);
    return full;
}

} // namespace vantor::test
