#pragma once

#include <QByteArray>
#include <QString>

namespace planhost {

// Turns a byte offset of a file's content into "line L, column C", the place
// a read error names.
class TextPosition
{
public:
    static QString describe(const QByteArray &content, qsizetype offset);
    static int lineOf(const QByteArray &content, qsizetype offset);
};

} // namespace planhost
