#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace planhost {

// Reads a Primavera P6 export (XER): tab-separated tables after an ERMHDR
// line, each a "%T" name, a "%F" line of field names and "%R" rows. The
// PROJECT and TASK tables are needed; PROJWBS, TASKPRED, RSRC, TASKRSRC and
// CALENDAR are read when present. WBS nodes become summary tasks with their
// activities below them; relationships keep their type and lag; resources
// are matched by name. A file holding several projects gives the first, and
// says so in the notices. Text is UTF-8 when it is valid UTF-8, else the
// Windows code page P6 writes.
class XerReader
{
public:
    // True when the first bytes start an XER export.
    static bool looksLikeXer(const QByteArray &head);

    // Reads a whole file's content; fileName only names it in errors.
    // notices, when given, receives what the reader left out and why.
    // Throws PlanFileError naming the file and the line.
    static Project read(const QByteArray &content, const QString &fileName, QStringList *notices = nullptr);
};

} // namespace planhost
