#pragma once

#include <QByteArray>
#include <QString>

namespace planhost::mpp {

// The notes of tasks and resources, which the files keep as RTF, as the
// plain text Project XML gives them.
class RtfText
{
public:
    // The text of an RTF document: paragraphs one a line, formatting and
    // the font, colour and style tables left out, without the line break
    // that ends the last paragraph. Text that is no RTF is returned as it
    // is (Latin-1, up to a NUL).
    static QString plainText(const QByteArray &rtf);
};

} // namespace planhost::mpp
