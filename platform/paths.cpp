/*
 * Path checks over stat(2) and plain string edits, plus a lookup of the running program's folder.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace vantor {

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat status {};
    // stat follows links, so a dangling link counts as missing.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

bool IsDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode);
}

QString NormalizePath(const QString &path)
{
    QString result = path;
    result.replace(QStringLiteral("//"), QStringLiteral("/"));
    return result;
}

QString FileNameFromPath(const QString &path)
{
    // With no "/", lastIndexOf gives -1 and mid starts at 0: "a/b.txt" gives "b.txt".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString RunningProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object, the kernel's link to the running executable supplies the
    // path.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path();
}

} // namespace vantor
