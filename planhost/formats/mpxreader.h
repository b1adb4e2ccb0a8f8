#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>

namespace planhost {

// Reads MPX 4.0 text files into a project. Task and resource columns are
// mapped through the file's own field-number records; the separator, decimal
// mark, code page, date form and words (Yes/Ja, NA/NV, d/t, FS/EA ...) are
// those of the exporting machine's locale, English and German known.
class MpxReader
{
public:
    // True when the content starts with the MPX signature line.
    static bool looksLikeMpx(const QByteArray &head);

    // Reads a whole file's content; fileName only names it in errors.
    // Throws PlanFileError.
    static Project read(const QByteArray &content, const QString &fileName);
};

} // namespace planhost
