#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>

namespace planhost {

// Reads ProjectLibre's .pod files: since ProjectLibre 1.5.5 a .pod holds,
// after its own serialized objects, a line of "@" signs naming a separator
// and then a complete Project XML document, which is what is read. A file
// without that part (saved by an older release) is refused with what to do.
class ProjectLibreReader
{
public:
    // The line between the serialized objects and the Project XML part.
    static constexpr const char *Separator = "@@@@@@@@@@ProjectLibreSeparator_MSXML@@@@@@@@@@";

    // True when the first bytes are Java serialized objects of ProjectLibre
    // (or of its forerunner, which wrote the same kind of file).
    static bool looksLikeProjectLibre(const QByteArray &head);

    // Reads a whole file's content; fileName only names it in errors.
    // Throws PlanFileError; errors in the Project XML part name their line
    // and column inside that part and where the part starts.
    static Project read(const QByteArray &content, const QString &fileName);
};

} // namespace planhost
