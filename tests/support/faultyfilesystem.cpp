/*
 * Wraps another FileSystem so a test can make chosen calls fail. failOn and failAll store an errno
 * under a call kind, or under every kind, and a native path. Each overridden call first goes
 * through injected, which counts the call, runs the beforeCall hook and then looks up a stored
 * failure. A nonzero errno is returned as the call's result and the inner file system is not
 * touched; otherwise the call is forwarded unchanged.
 */
#include "faultyfilesystem.h"

namespace vantor {

namespace {
// The Call enum's values are 0 to 4 as int, so -1 keys failAll entries without colliding with a
// real call.
constexpr int EveryCall = -1;

QByteArray canonical(const QByteArray &path)
{
    QByteArray result = path;
    // Trailing slashes are dropped from the looked-up path, so "/a/b/" finds a failure stored for
    // "/a/b"; the size check keeps "/" itself.
    while (result.size() > 1 && result.endsWith('/'))
        result.chop(1);
    return result;
}
} // namespace

void FaultyFileSystem::failOn(Call call, const QString &path, int error)
{
    m_failures.insert({int(call), nativePath(path)}, error);
}

void FaultyFileSystem::failAll(const QString &path, int error)
{
    m_failures.insert({EveryCall, nativePath(path)}, error);
}

int FaultyFileSystem::injected(Call call, const QByteArray &path)
{
    // Counted before the hook and the lookup, so calls that are then failed are counted too.
    m_counts[int(call)] += 1;
    if (beforeCall)
        beforeCall(call, path);
    const QByteArray key = canonical(path);
    // The call-specific entry is tried first, so failOn wins over failAll on the same path; a
    // stored errno of 0 reads as no failure, because callers forward on 0.
    if (const auto found = m_failures.constFind({int(call), key}); found != m_failures.constEnd())
        return *found;
    if (const auto found = m_failures.constFind({EveryCall, key}); found != m_failures.constEnd())
        return *found;
    return 0;
}

int FaultyFileSystem::stat(const QByteArray &path, struct ::stat &status)
{
    if (const int error = injected(Call::Stat, path))
        return error;
    return m_inner.stat(path, status);
}

int FaultyFileSystem::lstat(const QByteArray &path, struct ::stat &status)
{
    if (const int error = injected(Call::Lstat, path))
        return error;
    return m_inner.lstat(path, status);
}

int FaultyFileSystem::access(const QByteArray &path, int mode)
{
    if (const int error = injected(Call::Access, path))
        return error;
    return m_inner.access(path, mode);
}

int FaultyFileSystem::pseudoFileSystem(const QByteArray &path, dev_t device, bool &isPseudo)
{
    if (const int error = injected(Call::PseudoFileSystem, path))
        return error;
    return m_inner.pseudoFileSystem(path, device, isPseudo);
}

int FaultyFileSystem::readFolder(const QByteArray &path, const FolderVisitor &visit)
{
    if (const int error = injected(Call::ReadFolder, path))
        return error;
    return m_inner.readFolder(path, visit);
}

} // namespace vantor
