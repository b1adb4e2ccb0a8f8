#pragma once

#include <QByteArray>
#include <QString>

namespace planhost {

// File names as the system holds them: bytes, which Qt takes as UTF-8 text.
// A name that is not valid UTF-8 (a command-line argument in another
// encoding) keeps each byte UTF-8 cannot take as a lone surrogate, U+DC80 to
// U+DCFF, which no valid name decodes to: encode() gives back exactly the
// bytes decode() was given, and messages show the rest of the name. Qt's own
// file classes cannot reach such a name; the readers and SaveTarget reach
// every name by its bytes.
class FileName
{
public:
    static QString decode(const QByteArray &bytes);
    static QByteArray encode(const QString &path);
    // Whether Qt's file classes reach the file by this name as it is.
    static bool isPlain(const QString &path);
    // The path made absolute against the working folder, its bytes kept.
    static QString absolute(const QString &path);
};

} // namespace planhost
