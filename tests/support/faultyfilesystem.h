#pragma once

#include "filesystem.h"

#include <QHash>
#include <QPair>

namespace vantor {

// A file system for tests: passes every call on to another one, except the
// calls chosen to fail, which answer the chosen errno as the kernel would
// (EACCES, ENOENT...). A hook runs before each call, so a test can change the
// tree in the middle of a scan. Paths are matched after nativePath().
class FaultyFileSystem : public FileSystem
{
public:
    enum class Call { Stat, Lstat, Access, PseudoFileSystem, ReadFolder };

    explicit FaultyFileSystem(FileSystem &inner = localFileSystem()) : m_inner(inner) {}

    // Makes the call on that path fail with the errno from now on.
    void failOn(Call call, const QString &path, int error);
    // Makes every call on that path fail with the errno.
    void failAll(const QString &path, int error);
    // Runs before each call with the call and the path it is made on.
    std::function<void(Call, const QByteArray &path)> beforeCall;
    // How many calls of each kind were made.
    int calls(Call call) const { return m_counts.value(int(call)); }

    int stat(const QByteArray &path, struct ::stat &status) override;
    int lstat(const QByteArray &path, struct ::stat &status) override;
    int access(const QByteArray &path, int mode) override;
    int pseudoFileSystem(const QByteArray &path, dev_t device, bool &isPseudo) override;
    int readFolder(const QByteArray &path, const FolderVisitor &visit) override;

protected:
    FileSystem &inner() { return m_inner; }

private:
    int injected(Call call, const QByteArray &path);

    FileSystem &m_inner;
    QHash<QPair<int, QByteArray>, int> m_failures;
    QHash<int, int> m_counts;
};

} // namespace vantor
