#pragma once

#include <QString>

namespace planhost {

// The white space plan files pad their text with: spaces, tabs and line
// ends. Other spaces (a no-break space, an ideographic space) are part of a
// name and stay.
class PlainSpace
{
public:
    static bool is(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    // The text without plain white space at either end.
    static QString trimmed(const QString &text);
};

} // namespace planhost
