/*
 * Implements FileSystem on the local Linux system: each call returns 0 or the errno value instead
 * of throwing, and fileSystemFailure maps such values to Failure numbers. pseudoFileSystem decides
 * from the device's major number and the statfs magic, and consults the mount table only for
 * tmpfs. Mount types are cached per device in m_mountTypes, and devices that were not found go
 * into m_unknownDevices, so the table is reread at most once for each unknown device.
 */
#include "filesystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vantor {

namespace {

// Magic numbers of the kernel's pseudo file systems, which hold no files of
// the user's own.
constexpr unsigned long PseudoMagics[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC,
    TRACEFS_MAGIC,    SECURITYFS_MAGIC, PSTOREFS_MAGIC,   BPF_FS_MAGIC,        DEVPTS_SUPER_MAGIC,
    BINFMTFS_MAGIC,   EFIVARFS_MAGIC, SELINUX_MAGIC,      SMACK_MAGIC,         NSFS_MAGIC,
    RDTGROUP_SUPER_MAGIC,
    0x62656570UL, // configfs
    0x65735543UL, // fusectl
    0x19800202UL, // mqueue
};

quint64 deviceKey(dev_t device)
{
    return quint64(device);
}

} // namespace

int LocalFileSystem::stat(const QByteArray &path, struct ::stat &status)
{
    return ::stat(path.constData(), &status) == 0 ? 0 : errno;
}

int LocalFileSystem::lstat(const QByteArray &path, struct ::stat &status)
{
    return ::lstat(path.constData(), &status) == 0 ? 0 : errno;
}

int LocalFileSystem::access(const QByteArray &path, int mode)
{
    return ::access(path.constData(), mode) == 0 ? 0 : errno;
}

int LocalFileSystem::pseudoFileSystem(const QByteArray &path, dev_t device, bool &isPseudo)
{
    // Pseudo file systems have no block device behind them (major number 0);
    // a folder on a real disk needs no further question.
    if (major(device) != 0) {
        isPseudo = false;
        return 0;
    }
    struct ::statfs info {};
    if (::statfs(path.constData(), &info) != 0)
        return errno;
    const auto magic = static_cast<unsigned long>(info.f_type);
    isPseudo = false;
    for (unsigned long pseudo : PseudoMagics) {
        if (magic == pseudo) {
            isPseudo = true;
            return 0;
        }
    }
    // tmpfs also backs ordinary scratch folders, so it counts only when the mount table lists the
    // device as devtmpfs.
    if (magic == TMPFS_MAGIC)
        isPseudo = isDeviceFileSystem(device);
    return 0;
}

bool LocalFileSystem::isDeviceFileSystem(dev_t device)
{
    const quint64 key = deviceKey(device);
    auto found = m_mountTypes.constFind(key);
    // A device that is neither cached nor already known to be missing causes one reread of the
    // whole table, which refreshes every other device too.
    if (found == m_mountTypes.constEnd() && !m_unknownDevices.contains(key)) {
        readMountTable();
        found = m_mountTypes.constFind(key);
        if (found == m_mountTypes.constEnd())
            m_unknownDevices.insert(key);
    }
    return found != m_mountTypes.constEnd() && *found == "devtmpfs";
}

void LocalFileSystem::readMountTable()
{
    // Lines read: "id parent major:minor root mountpoint options ... - type source ...".
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so the type is found just after the "-" separator
        // rather than at a fixed column.
        const int separator = fields.indexOf("-");
        if (fields.size() < 3 || separator < 0 || separator + 1 >= fields.size())
            continue;
        const QList<QByteArray> numbers = fields.at(2).split(':');
        if (numbers.size() != 2)
            continue;
        // Field 2 holds major:minor, as in "0:22", which makedev turns into a dev_t comparable
        // with the one stat reports.
        const dev_t device = makedev(numbers.at(0).toUInt(), numbers.at(1).toUInt());
        m_mountTypes.insert(deviceKey(device), fields.at(separator + 1));
    }
}

int LocalFileSystem::readFolder(const QByteArray &path, const FolderVisitor &visit)
{
    DIR *folder = ::opendir(path.constData());
    if (!folder)
        return errno;
    int error = 0;
    for (;;) {
        // errno is cleared first because readdir returns null both at the end and on failure; only
        // a set errno means failure.
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (!entry) {
            error = errno;
            break;
        }
        const char *name = entry->d_name;
        // Skips "." and ".." but keeps every other name starting with a dot.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        visit(QByteArrayView(name), entry->d_type);
    }
    ::closedir(folder);
    return error;
}

FileSystem &localFileSystem()
{
    static LocalFileSystem fileSystem;
    return fileSystem;
}

Failure fileSystemFailure(int error, const QString &path)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return Failure(errors::PermissionDenied, QStringLiteral("Permission denied"));
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return Failure(errors::PathNotFound, QStringLiteral("Path not found"));
    default:
        return Failure(errors::PathFileAccessError,
                       QStringLiteral("Path/File access error (%1: %2)").arg(path, QString::fromLocal8Bit(strerror(error))));
    }
}

QByteArray nativePath(const QString &path)
{
    QByteArray native = QFile::encodeName(path);
    // Trailing slashes are dropped but a lone "/" is kept: "/tmp//" becomes "/tmp".
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    return native;
}

bool IsRootFolder(const QString &path)
{
    // Any non-empty run of slashes, such as "//", counts as the root.
    if (path.isEmpty())
        return false;
    for (QChar c : path) {
        if (c != QLatin1Char('/'))
            return false;
    }
    return true;
}

} // namespace vantor
