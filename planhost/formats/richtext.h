#pragma once

#include <QString>

namespace planhost {

// Notes other programs write as rich text (Calligra Plan's descriptions,
// Primavera's memos: a whole HTML document), for Project XML's notes, which
// are plain text.
class RichText
{
public:
    // The text of an HTML document, its paragraphs one a line; any other
    // text as it is.
    static QString plainText(const QString &text);
};

} // namespace planhost
