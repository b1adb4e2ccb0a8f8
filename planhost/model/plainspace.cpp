/*
 * Strips plain white space from both ends of a text.
 */
#include "plainspace.h"

namespace planhost {

QString PlainSpace::trimmed(const QString &text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && is(text[first]))
        ++first;
    while (end > first && is(text[end - 1]))
        --end;
    // Text with nothing to strip comes back whole, not rebuilt by mid.
    return first == 0 && end == text.size() ? text : text.mid(first, end - first);
}

} // namespace planhost
