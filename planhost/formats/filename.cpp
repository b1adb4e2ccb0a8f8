/*
 * Maps file-name bytes to QString and back so that bytes that are not valid UTF-8 survive the
 * round trip. decode turns each such byte into one escape character in U+DC80..U+DCFF, and encode
 * turns each escape back into its byte. absolute keeps escaped names away from Qt calls that would
 * go through their bytes.
 */
#include "filename.h"

#include "utf8check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace planhost {

namespace {

constexpr char16_t FirstEscape = 0xDC80;
constexpr char16_t LastEscape = 0xDCFF;

bool isEscape(QChar c)
{
    return c.unicode() >= FirstEscape && c.unicode() <= LastEscape;
}

} // namespace

QString FileName::decode(const QByteArray &bytes)
{
    QString path;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const QByteArray rest = bytes.mid(from);
        const qsizetype invalid = Utf8Check::firstInvalid(rest);
        if (invalid < 0) {
            path += QFile::decodeName(rest);
            break;
        }
        path += QFile::decodeName(rest.left(invalid));
        // Only bytes from 0x80 up can be invalid, so a stray 0xE9 becomes U+DCE9 and the scan
        // resumes just after it.
        path += QChar(char16_t(0xDC00 + uchar(rest[invalid])));
        from += invalid + 1;
    }
    return path;
}

QByteArray FileName::encode(const QString &path)
{
    if (isPlain(path))
        return QFile::encodeName(path);
    QByteArray bytes;
    qsizetype from = 0;
    // i runs one past the end so that the text after the last escape is flushed too.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscape(path[i]))
            continue;
        bytes += QFile::encodeName(path.mid(from, i - from));
        if (i < path.size())
            bytes += char(path[i].unicode() - 0xDC00);
        from = i + 1;
    }
    return bytes;
}

bool FileName::isPlain(const QString &path)
{
    return std::none_of(path.begin(), path.end(), isEscape);
}

QString FileName::absolute(const QString &path)
{
    // QFileInfo makes a relative name absolute through its bytes, which
    // would lose the escaped ones.
    if (isPlain(path))
        return QFileInfo(path).absoluteFilePath();
    // Joined and cleaned as text, so escape characters stay as they are.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
}

} // namespace planhost
