/*
 * Opens ProjectLibre files, Java serialized streams that carry a Project XML part after Separator,
 * by handing that part to MspdiReader. A file without the part gets an error telling how to save
 * it as XML, and errors from the part are rethrown with their place tied to the file's bytes.
 */
#include "projectlibrereader.h"

#include "mspdireader.h"
#include "planfileerror.h"

#include <cstring>

namespace planhost {

bool ProjectLibreReader::looksLikeProjectLibre(const QByteArray &head)
{
    // Java's serialization stream header, then class names of the program.
    return head.startsWith("\xAC\xED\x00\x05") && (head.contains("projectlibre") || head.contains("projity"));
}

Project ProjectLibreReader::read(const QByteArray &content, const QString &fileName)
{
    const qsizetype separator = content.indexOf(Separator);
    if (separator < 0) {
        // OpenProj, which ProjectLibre grew from, wrote its classes under
        // com.projity alone; ProjectLibre's own carry its name.
        const bool openProj = !content.left(64 * 1024).contains("projectlibre");
        throw PlanFileError(PlanFileError::Kind::NotAPlanFile, fileName,
                            QStringLiteral("it is %1, which holds no Project XML part; open it in ProjectLibre and save it "
                                           "again as XML (File, Save As, Project XML), then open that file")
                                .arg(openProj ? QStringLiteral("an OpenProj file (or one of ProjectLibre's first releases)")
                                              : QStringLiteral("a ProjectLibre file saved by a release older than 1.5.5")));
    }
    // The first byte after the separator, where the XML part begins.
    const qsizetype start = separator + qsizetype(std::strlen(Separator));
    const QByteArray part = content.mid(start);
    try {
        return MspdiReader::read(part, fileName);
    } catch (const PlanFileError &error) {
        // Places MspdiReader gives lie within the part, so the part's starting byte in the file is
        // named to let a reader find them.
        const QString where = QStringLiteral("byte %1 of the file, where its Project XML part starts").arg(start);
        const QString place = error.place().isEmpty() ? QStringLiteral("the Project XML part from %1").arg(where)
                                                      : QStringLiteral("%1 of the Project XML part from %2").arg(error.place(), where);
        // The kind stays as MspdiReader gave it; only the reason gains the note about
        // ProjectLibre.
        throw PlanFileError(error.kind(), fileName, QStringLiteral("%1 (in a ProjectLibre file)").arg(error.reason()), place);
    }
}

} // namespace planhost
