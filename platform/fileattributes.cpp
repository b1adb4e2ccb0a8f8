#include "fileattributes.h"

#include "filesystem.h"

#include <cerrno>
#include <unistd.h>

namespace vantor {

bool isHiddenName(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

bool IsHiddenSystemFolder(FileSystem &fileSystem, const QString &path)
{
    // Only a pseudo file system sets the system bit, and then the sum is
    // exactly 22 or 1046 whatever else holds; the write test is not needed.
    const QByteArray native = nativePath(path);
    struct ::stat status {};
    if (const int error = fileSystem.lstat(native, status))
        throw fileSystemFailure(error, path);
    if (S_ISLNK(status.st_mode) && fileSystem.stat(native, status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
        return false;
    bool pseudo = false;
    return fileSystem.pseudoFileSystem(native, status.st_dev, pseudo) == 0 && pseudo;
}

int GetAttr(FileSystem &fileSystem, const QString &path)
{
    const QByteArray native = nativePath(path);
    struct ::stat own {};
    if (const int error = fileSystem.lstat(native, own))
        throw fileSystemFailure(error, path);

    int sum = 0;
    struct ::stat target = own;
    if (S_ISLNK(own.st_mode)) {
        sum |= attributes::ReparsePoint;
        // A dangling link keeps only the bits of the link itself.
        if (fileSystem.stat(native, target) != 0)
            target = own;
    }
    const int lastSlash = native.lastIndexOf('/');
    if (native.size() > 1 && native.at(lastSlash + 1) == '.')
        sum |= attributes::Hidden;

    if (S_ISDIR(target.st_mode)) {
        sum |= attributes::Directory;
        bool pseudo = false;
        if (fileSystem.pseudoFileSystem(native, target.st_dev, pseudo) == 0 && pseudo)
            return sum | attributes::System | attributes::Hidden;
    } else if (S_ISREG(target.st_mode)) {
        sum |= attributes::Archive;
    }

    switch (fileSystem.access(native, W_OK)) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        sum |= attributes::ReadOnly;
        break;
    default:
        break;
    }
    return sum;
}

} // namespace vantor
