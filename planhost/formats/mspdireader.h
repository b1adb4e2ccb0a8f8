#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace planhost {

// Reads Project XML (MSPDI) into a project. Element order inside a
// level does not matter; blank rows become blank slots; the project summary
// row (UID 0) is not a task. Documents with a DOCTYPE, entity references
// other than the predefined ones, or an encoding other than UTF-8 are
// refused: nothing is expanded or fetched.
class MspdiReader
{
public:
    // True when the first bytes look like an XML document (after an optional
    // UTF-8 byte order mark and white space).
    static bool looksLikeXml(const QByteArray &head);

    // Reads a whole file's content; fileName only names it in errors.
    // notices, when given, receives what the reader changed and why.
    // Throws PlanFileError.
    static Project read(const QByteArray &content, const QString &fileName, QStringList *notices = nullptr);
};

} // namespace planhost
