/*
 * Matches names against wildcard patterns and lists a folder's files through the FileSystem
 * interface. FindFiles reads raw entries with readFolder and drops folders and names that are not
 * UTF-8. It filters the rest with WildcardMatches and stats entries the listing did not mark as
 * regular, so links to files count. The list version only collects what the visitor receives.
 */
#include "filesearch.h"

#include "filesystem.h"

#include <QFile>

#include <dirent.h>

namespace vantor {

namespace {

// The name as text, or false when its bytes are not UTF-8 and so cannot be
// given as text that names the same file again.
bool decodeName(QByteArrayView raw, QString &name)
{
    name = QString::fromUtf8(raw);
    // A replacement character is accepted only when the name really contains it, shown by the text
    // encoding back to the same bytes.
    return !name.contains(QChar::ReplacementCharacter) || name.toUtf8() == raw;
}

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

bool WildcardMatches(const QString &pattern, const QString &name)
{
    // Matches names without a dot too, unlike the general rule below.
    if (pattern == QLatin1String("*.*"))
        return true;
    // Greedy match that backtracks to the last "*" only, which is linear
    // enough for file names.
    qsizetype p = 0, n = 0, star = -1, resume = 0;
    // On a mismatch after a "*", the star takes one more character and matching resumes: "*b"
    // against "aab" fails at the first "a", retries from the second, then matches "b".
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
    // Trailing stars match an empty rest, so "a*" matches "a".
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

void FindFiles(FileSystem &fileSystem, const QString &folder, const QString &pattern, const FoundFileVisitor &found)
{
    const QByteArray native = nativePath(folder);
    const QByteArray prefix = native.endsWith('/') ? native : native + '/';
    const bool everyName = pattern == QLatin1String("*.*");
    const int error = fileSystem.readFolder(native, [&](QByteArrayView rawName, unsigned char type) {
        if (type == DT_DIR)
            return;
        QString name;
        if (!decodeName(rawName, name))
            return;
        if (!everyName && !WildcardMatches(pattern, name))
            return;
        // Links and entries of unknown type are stat'd, which follows links, so links to regular
        // files count and dangling links do not.
        if (type != DT_REG) {
            struct ::stat status {};
            if (fileSystem.stat(prefix + QByteArray(rawName.data(), rawName.size()), status) != 0
                || !S_ISREG(status.st_mode))
                return;
        }
        found(name, type == DT_REG);
    });
    if (error)
        throw fileSystemFailure(error, folder);
}

QStringList FindFiles(FileSystem &fileSystem, const QString &folder, const QString &pattern)
{
    QStringList names;
    FindFiles(fileSystem, folder, pattern, [&](const QString &name, bool) { names.append(name); });
    return names;
}

} // namespace vantor
