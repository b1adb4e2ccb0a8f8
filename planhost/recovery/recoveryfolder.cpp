#include "recoveryfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace planhost {

namespace {

const QString CopySuffix = QStringLiteral(".xml");
const QString DamagedSuffix = QStringLiteral(".damaged");

bool refuse(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return false;
}

bool makeFolder(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

RecoveryFolder::RecoveryFolder(const QString &path, uid_t ownerUid) : m_path(path), m_ownerUid(ownerUid) {}

QString RecoveryFolder::defaultPath()
{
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
    const QByteArray folder = QFile::encodeName(m_path);
    const QByteArray parent = QFile::encodeName(QDir::cleanPath(m_path + QStringLiteral("/..")));
    // The state folder's own parents are the user's to have; the ones made
    // here are private.
    QDir().mkpath(QDir::cleanPath(m_path + QStringLiteral("/../..")));
    if (!makeFolder(parent) || !makeFolder(folder))
        return refuse(problem, QStringLiteral("The folder for recovery copies \"%1\" cannot be made: %2.")
                                   .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info {};
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != m_ownerUid)
        return refuse(problem, QStringLiteral("The folder for recovery copies \"%1\" is not a folder of this user: "
                                              "no recovery copies are kept or offered while it is there.")
                                   .arg(m_path));
    if ((info.st_mode & 077) != 0 && ::chmod(folder.constData(), 0700) != 0)
        return refuse(problem, QStringLiteral("The folder for recovery copies \"%1\" cannot be made private: %2.")
                                   .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

QStringList RecoveryFolder::copies() const
{
    QStringList found;
    const QDir folder(m_path);
    for (const QString &name : folder.entryList({QStringLiteral("copy-*") + CopySuffix}, QDir::Files | QDir::Hidden, QDir::Name))
        found.append(folder.filePath(name));
    return found;
}

QString RecoveryFolder::newCopyPath() const
{
    // Named by time first, so copies list in the order they were begun.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(m_path).filePath(QStringLiteral("copy-%1-%2%3").arg(stamp, QUuid::createUuid().toString(QUuid::Id128), CopySuffix));
}

QString RecoveryFolder::setAside(const QString &copy)
{
    const QString aside = copy + DamagedSuffix;
    QFile::remove(aside);
    return QFile::rename(copy, aside) ? aside : QString();
}

QString RecoveryFolder::lockPathOf(const QString &copy)
{
    return copy + QStringLiteral(".lock");
}

} // namespace planhost
