/*
 * Maps a byte offset to a 1-based line and column; an offset outside the content is clamped to its
 * ends.
 */
#include "textposition.h"

#include <algorithm>

namespace planhost {

int TextPosition::lineOf(const QByteArray &content, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, content.size());
    return int(std::count(content.constBegin(), content.constBegin() + offset, '\n')) + 1;
}

QString TextPosition::describe(const QByteArray &content, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, content.size());
    const qsizetype lineStart = offset == 0 ? 0 : content.lastIndexOf('\n', offset - 1) + 1;
    return QStringLiteral("line %1, column %2").arg(lineOf(content, offset)).arg(offset - lineStart + 1);
}

} // namespace planhost
