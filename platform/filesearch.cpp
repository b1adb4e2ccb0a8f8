#include "filesearch.h"

#include "filesystem.h"

#include <QFile>

#include <dirent.h>

namespace vantor {

namespace {

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

bool WildcardMatches(const QString &pattern, const QString &name)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    // Greedy match that backtracks to the last "*" only, which is linear
    // enough for file names.
    qsizetype p = 0, n = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern.at(p) == QLatin1Char('?') || sameLetter(pattern.at(p), name.at(n)))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

QStringList FindFiles(FileSystem &fileSystem, const QString &folder, const QString &pattern)
{
    const QByteArray native = nativePath(folder);
    const QByteArray prefix = native.endsWith('/') ? native : native + '/';
    QStringList names;
    const int error = fileSystem.readFolder(native, [&](QByteArrayView rawName, unsigned char type) {
        if (type == DT_DIR)
            return;
        const QString name = QFile::decodeName(QByteArray(rawName.data(), rawName.size()));
        if (!WildcardMatches(pattern, name))
            return;
        if (type != DT_REG) {
            struct ::stat status {};
            if (fileSystem.stat(prefix + QByteArray(rawName.data(), rawName.size()), status) != 0
                || !S_ISREG(status.st_mode))
                return;
        }
        names.append(name);
    });
    if (error)
        throw fileSystemFailure(error, folder);
    return names;
}

} // namespace vantor
