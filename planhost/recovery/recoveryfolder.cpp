/*
 * Finds, makes and checks the per-user folder of recovery copies, names new copies in it, lists
 * them, and moves unreadable ones aside. prepare() walks down from the state folder through two
 * folders by open descriptors. Each step is opened relative to the one above without following a
 * link and must belong to m_ownerUid, so a swapped name cannot redirect it. copies(),
 * newCopyPath(), setAside() and lockPathOf() only build or match names. Copies end in CopySuffix,
 * while set-aside files and lock files gain a further suffix, so neither matches the "copy-*.xml"
 * filter.
 */
#include "recoveryfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace planhost {

namespace {

const QString CopySuffix = QStringLiteral(".xml");
const QString DamagedSuffix = QStringLiteral(".damaged");

// Stores the reason only when the caller passed somewhere to keep it, and returns false so each
// failure in prepare() ends in one return.
bool refuse(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return false;
}

} // namespace

RecoveryFolder::RecoveryFolder(const QString &path, uid_t ownerUid) : m_path(path), m_ownerUid(ownerUid) {}

QString RecoveryFolder::defaultPath()
{
    // A relative XDG_STATE_HOME is treated as unset, so the result is always absolute, e.g.
    // "/home/u/.local/state/planhost/recovery".
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Only an absolute path counts, as the base directory rules say.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/planhost/recovery"));
}

uid_t RecoveryFolder::currentUser()
{
    return ::getuid();
}

bool RecoveryFolder::prepare(QString *problem) const
{
    // The state folder and those above it are the user's to arrange (a link
    // among them is theirs). The two folders below it are planhost's: each
    // is made or opened relative to the one above without following a link,
    // must belong to this user, and the last is made owner-only.
    const QString top = QDir::cleanPath(m_path + QStringLiteral("/../.."));
    // The result is not checked: a failure shows up when the open below fails.
    QDir().mkpath(top);
    const auto cannotMake = [&](int error) {
        return refuse(problem, QStringLiteral("The folder for recovery copies \"%1\" cannot be made: %2.")
                                   .arg(m_path, QString::fromLocal8Bit(std::strerror(error))));
    };
    const auto notTheUsers = [&](const QString &part) {
        return refuse(problem, QStringLiteral("The folder for recovery copies \"%1\" is not a folder of this user "
                                              "(\"%2\" is a link, or not a folder of this user): no recovery copies "
                                              "are kept or offered while it is there.")
                                   .arg(m_path, part));
    };
    // Opened without O_NOFOLLOW, since a link at or above the state folder is the user's to make.
    int folder = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return cannotMake(errno);
    const QString parent = QDir::cleanPath(m_path + QStringLiteral("/.."));
    // The planhost folder first, then the recovery folder; EEXIST is accepted so an existing
    // folder is checked rather than remade.
    for (const QString &part : {parent, m_path}) {
        const QByteArray name = QFile::encodeName(QFileInfo(part).fileName());
        if (::mkdirat(folder, name.constData(), 0700) != 0 && errno != EEXIST) {
            const int error = errno;
            ::close(folder);
            return cannotMake(error);
        }
        // O_NOFOLLOW makes a link fail to open, so it is refused like a folder of another owner;
        // the outer descriptor is closed at once so only one is held.
        const int inner = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = inner;
        struct stat info {};
        // fstat on the opened descriptor checks the very folder that was opened, not a name that
        // could have changed since.
        if (folder < 0 || ::fstat(folder, &info) != 0 || info.st_uid != m_ownerUid) {
            if (folder >= 0)
                ::close(folder);
            return notTheUsers(part);
        }
    }
    struct stat info {};
    // Only group and other bits (077) matter; when any is set they are cleared by fchmod. errno is
    // read before close() can change it.
    const bool isPrivate = ::fstat(folder, &info) == 0 && ((info.st_mode & 077) == 0 || ::fchmod(folder, 0700) == 0);
    const int error = errno;
    ::close(folder);
    if (!isPrivate)
        return refuse(problem, QStringLiteral("The folder for recovery copies \"%1\" cannot be made private: %2.")
                                   .arg(m_path, QString::fromLocal8Bit(std::strerror(error))));
    return true;
}

QStringList RecoveryFolder::copies() const
{
    QStringList found;
    const QDir folder(m_path);
    // Names begin with a UTC time stamp, so sorting by name lists the oldest copy first.
    for (const QString &name : folder.entryList({QStringLiteral("copy-*") + CopySuffix}, QDir::Files | QDir::Hidden, QDir::Name))
        found.append(folder.filePath(name));
    return found;
}

QString RecoveryFolder::newCopyPath() const
{
    // Named by time first, so copies list in the order they were begun.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The UUID keeps two copies begun in the same second apart.
    return QDir(m_path).filePath(QStringLiteral("copy-%1-%2%3").arg(stamp, QUuid::createUuid().toString(QUuid::Id128), CopySuffix));
}

QString RecoveryFolder::setAside(const QString &copy)
{
    const QString aside = copy + DamagedSuffix;
    // QFile::rename does not replace an existing file, so an earlier set-aside copy of the same
    // name is removed first.
    QFile::remove(aside);
    return QFile::rename(copy, aside) ? aside : QString();
}

QString RecoveryFolder::lockPathOf(const QString &copy)
{
    return copy + QStringLiteral(".lock");
}

} // namespace planhost
