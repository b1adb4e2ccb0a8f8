#pragma once

#include "failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

#include <sys/stat.h>

namespace vantor {

// Receives the entries of one folder: the raw name and the kernel's DT_* type.
using FolderVisitor = std::function<void(QByteArrayView name, unsigned char type)>;

// The kernel calls that the folder services make, one function per call.
// Each answers 0 or the errno that the call gave, so that a layer put in
// between (the tests' faulty file system) can make any call fail the way the
// kernel would, for root as well as for anyone else.
class FileSystem
{
public:
    virtual ~FileSystem() = default;
    // stat(2): follows links.
    virtual int stat(const QByteArray &path, struct ::stat &status) = 0;
    // lstat(2): the path itself.
    virtual int lstat(const QByteArray &path, struct ::stat &status) = 0;
    // access(2) with the given mode (W_OK and the like).
    virtual int access(const QByteArray &path, int mode) = 0;
    // Whether the path, whose stat gave the device, lies on a kernel pseudo
    // file system (proc, sysfs, devtmpfs, cgroup and the like).
    virtual int pseudoFileSystem(const QByteArray &path, dev_t device, bool &isPseudo) = 0;
    // Lists a folder in the order the kernel gives, without "." and "..".
    virtual int readFolder(const QByteArray &path, const FolderVisitor &visit) = 0;
};

// The file system of this machine.
class LocalFileSystem : public FileSystem
{
public:
    int stat(const QByteArray &path, struct ::stat &status) override;
    int lstat(const QByteArray &path, struct ::stat &status) override;
    int access(const QByteArray &path, int mode) override;
    int pseudoFileSystem(const QByteArray &path, dev_t device, bool &isPseudo) override;
    int readFolder(const QByteArray &path, const FolderVisitor &visit) override;

private:
    bool isDeviceFileSystem(dev_t device);
    void readMountTable();

    // Mount types by device, read from the mount table when a device is first
    // asked about (tmpfs and devtmpfs share one magic number).
    QHash<quint64, QByteArray> m_mountTypes;
    QSet<quint64> m_unknownDevices;
};

// The process's own LocalFileSystem, for callers that are handed none.
FileSystem &localFileSystem();

// The failure for an errno of a file-system call: 70 when access is denied,
// 76 when the path is not found, 75 for anything else.
Failure fileSystemFailure(int error, const QString &path);

// The path as the kernel takes it, without trailing "/" (except "/" itself),
// so that calls on "A/B/" look at B itself even when B is a link.
QByteArray nativePath(const QString &path);

// True when the path is the file-system top ("/", or only "/" characters).
bool IsRootFolder(const QString &path);

} // namespace vantor
